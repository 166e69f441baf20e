// PuzzleController: the tray of pieces and groups put aside, and the filter of the loose pieces.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/PuzzleController.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace {
// Moves loose pieces and groups between the table and a tray, and dims the loose pieces that a
// filter rejects. PutInTray hides a piece or a whole group and records it twice: in tray_, which
// holds the slots, and in inTray_, a flag per piece id. LeaveTray reverses both, and TakeFromTray
// builds on it to lay the unit at a point. LoadTray goes through JoinAsTheyLie and PutInTray, so
// the pieces must already lie in their places and count as moved. LoadFilter and SetFilter both
// end in ApplyFilterLook, which touches only pieces whose look changes.
void ShowObject(const PuzzlePiece& piece, bool shown) {
    if (Transform* t = piece.transform.get()) t->sceneObject().SetActive(shown);
}

Vec2 Centre2(const PuzzlePiece& piece) {
    const Box3 b = piece.Bounds();
    return {b.center.x, b.center.y};
}
}  // namespace

// Accepts any id: one that is negative or past the end of inTray_ counts as not in the tray.
// inTray_ may be shorter than pieces until PutInTray first sizes it.
bool PuzzleController::InTray(int _id) const {
    return _id >= 0 && static_cast<size_t>(_id) < inTray_.size() && inTray_[static_cast<size_t>(_id)];
}

// Finds the group through the parent of the piece's transform, not through a list. Null means a
// bad id, no transform, a piece directly under the root, or a parent without the group component.
PuzzlePieceGroup* PuzzleController::GroupOf(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= pieces.size()) return nullptr;
    const Transform* t = pieces[static_cast<size_t>(id)].transform.get();
    const Transform* parent = t ? t->parent() : nullptr;
    if (!parent || parent == &RootTransform()) return nullptr;
    return parent->sceneObject().GetComponent<PuzzlePieceGroup>();
}

// Puts the piece, or the whole group it belongs to, into one slot. Every check comes before the
// first change, so a false return leaves table and tray as they were.
bool PuzzleController::PutInTray(int _id, int _at) {
    if (_id < 0 || static_cast<size_t>(_id) >= pieces.size() || InTray(_id) || !IsMoved(_id)) return false;
    PuzzlePiece& piece = pieces[static_cast<size_t>(_id)];
    Transform* t = piece.transform.get();
    if (!t) return false;
    PuzzlePieceGroup* group = GroupOf(_id);
    if (!group && t->parent() != &transform()) return false;
    // Whatever the hand holds stays in the hand.
    if (currentObject && (currentPiece == _id || (group && currentObject.get() == &group->sceneObject())))
        return false;

    PieceTray::Slot members;
    if (group) {
        // One unfit member refuses the whole group, because a slot must stand for all of it.
        for (const PuzzlePiece* m : group->puzzlePieces) {
            const int id = GetPieceId(m);
            if (id < 0 || !IsMoved(id) || InTray(id)) return false;
            members.push_back(id);
        }
        if (members.empty()) return false;
    } else {
        members.push_back(_id);
    }
    if (!tray_.Add(members, _at)) return false;
    // The flags are sized here because the loop below writes them by piece id without a range
    // check.
    inTray_.resize(pieces.size(), 0);
    for (int id : members) {
        // A glide still under way is stopped before the piece is hidden.
        pieces[static_cast<size_t>(id)].StopGlide();
        inTray_[static_cast<size_t>(id)] = 1;
    }
    if (group)
        group->sceneObject().SetActive(false);
    else
        ShowObject(piece, false);
    return true;
}

// Takes out the whole slot that holds this id and returns its members, or an empty list if the id
// is not in the tray. Positions stay as they were; placing the unit is left to the caller.
std::vector<int> PuzzleController::LeaveTray(int id) {
    if (!InTray(id)) return {};
    std::vector<int> members = tray_.Remove(id);
    for (int m : members) {
        inTray_[static_cast<size_t>(m)] = 0;
        if (PuzzlePieceGroup* group = GroupOf(m)) group->sceneObject().SetActive(true);
        ShowObject(pieces[static_cast<size_t>(m)], true);
    }
    return members;
}

// Returns a reference, to a shared empty list when the id has no slot. Copy it before any call
// that changes the tray.
const std::vector<int>& PuzzleController::TraySlotOf(int _id) const {
    static const std::vector<int> none;
    const int at = tray_.IndexOf(_id);
    return at < 0 ? none : tray_.slots()[static_cast<size_t>(at)];
}

// Lays the unit with its centre or origin at the given x and y and keeps its depth. False means
// that the piece was not in the tray.
bool PuzzleController::TakeFromTray(int _id, Vec3 _worldPosition) {
    if (!InTray(_id)) return false;
    const std::vector<int> members = LeaveTray(_id);
    PuzzlePieceGroup* group = GroupOf(_id);
    if (group && members.size() > 1) {
        Transform& g = group->transform();
        const Vec3 origin = g.position();
        g.SetPosition({_worldPosition.x, _worldPosition.y, origin.z});
        // An origin between the members (a ring, a hook) has none under it: the member nearest it
        // goes under the point instead, so that a press there holds the group.
        const Vec2 at{_worldPosition.x, _worldPosition.y};
        // Measured after the group has moved, so the bounds are already those at the new place.
        // The test for cover uses the box of each member, at that member's own depth.
        int nearest = members.front();
        float best = std::numeric_limits<float>::max();
        bool covered = false;
        for (int m : members) {
            const PuzzlePiece& piece = pieces[static_cast<size_t>(m)];
            const Box3 b = piece.Bounds();
            covered = covered || b.Contains(Vec3(at, b.center.z));
            const float d = glm::length(Centre2(piece) - at);
            if (d < best) best = d, nearest = m;
        }
        if (!covered) {
            // With the point at (10, 5) and the nearest centre at (12, 5), the shift is (-2, 0):
            // the whole group moves two to the left and that member ends centred on the point.
            const Vec2 shift = at - Centre2(pieces[static_cast<size_t>(nearest)]);
            g.SetPosition(g.position() + Vec3(shift, 0.f));
        }
        // Listed last, the nearest last of all: a press where it now lies picks the group.
        for (int m : members) RemoveId(movedPieces, m);
        // For members 3, 7, 9 with 7 nearest, movedPieces ends in 3, 9, 7.
        for (int m : members)
            if (m != nearest) movedPieces.push_back(m);
        movedPieces.push_back(nearest);
        return true;
    }
    PuzzlePiece& piece = pieces[static_cast<size_t>(_id)];
    if (Transform* t = piece.transform.get()) {
        // The transform's position need not be the middle of the piece, so the offset is taken off
        // to bring the centre to the point.
        const Vec2 offset = piece.GetPieceCenterOffset();
        t->SetPosition({_worldPosition.x - offset.x, _worldPosition.y - offset.y, t->position().z});
    }
    // Listed last: a press where it now lies picks it, whatever lies under it.
    RemoveId(movedPieces, _id);
    movedPieces.push_back(_id);
    return true;
}

void PuzzleController::LoadTray(const std::string& key) {
    // Loops over a copy, since LeaveTray removes slots from tray_ as it goes. The old units are
    // shown again before the tray is replaced; otherwise they would stay hidden with no slot to
    // bring them back.
    for (const PieceTray::Slot& slot : std::vector<PieceTray::Slot>(tray_.slots())) LeaveTray(slot.front());
    tray_ = PieceTray();
    PrefStore& prefs = world().prefs();
    if (!prefs.HasKey(key)) return;  // a game stored before the tray existed: an empty tray
    const std::string text = prefs.GetString(key);
    std::optional<PieceTray> stored = PieceTray::FromText(text, pieces.size());
    if (!stored) {
        world().log.Warning("The stored tray of <i>" + key + "</i> is unreadable and is left empty",
                            &sceneObject());
        return;
    }
    // Only these two settings are copied. The slots are rebuilt through PutInTray, so that the
    // flags and the hidden objects agree with them.
    tray_.hidden = stored->hidden;
    tray_.scroll = stored->scroll;
    // Only loose pieces go back into the tray (one counted home in the other entries stays home).
    // A group is made again of the members that lie as a join left them; members that do not (an
    // edited store) go back as pieces or groups of their own, still in the tray.
    for (const PieceTray::Slot& slot : stored->slots()) {
        std::vector<int> loose;
        for (int id : slot)
            if (IsMoved(id) && !InTray(id) && !GroupOf(id)) loose.push_back(id);
        // One id per unit is enough, as PutInTray takes in the group just made. A stored slot 4,
        // 5, 9 in which only 4 and 5 lie joined becomes two units, {4, 5} and {9}.
        for (const std::vector<int>& unit : JoinAsTheyLie(loose)) PutInTray(unit.front());
    }
    UpdateUngroupedPiecesList();
}

// Splits the pieces into units that lie joined, makes a group object for each unit of two or more,
// and returns all units, single pieces included. Joins carry over: if A lies joined to B and B to
// C, all three form one unit though A and C do not touch. With groups off, each piece is its own
// unit.
std::vector<std::vector<int>> PuzzleController::JoinAsTheyLie(const std::vector<int>& loose) {
    std::vector<size_t> part(loose.size());
    for (size_t i = 0; i < part.size(); ++i) part[i] = i;
    // Follows the links to the representative of a set and shortens the path on the way.
    const auto find = [&](size_t i) {
        while (part[i] != i) i = part[i] = part[part[i]];
        return i;
    };
    if (GroupsOn())
        for (size_t i = 0; i < loose.size(); ++i)
            for (size_t j = i + 1; j < loose.size(); ++j)
                if (LieJoined(loose[i], loose[j])) part[find(j)] = find(i);
    std::vector<std::vector<int>> units;
    std::vector<int> unitOf(loose.size(), -1);
    for (size_t i = 0; i < loose.size(); ++i) {
        // Units are numbered by their first member, so the order of the input is kept. For 4, 9, 5
        // with 4 and 5 joined, the result is {4, 5}, {9}.
        int& u = unitOf[find(i)];
        if (u < 0) {
            u = static_cast<int>(units.size());
            units.emplace_back();
        }
        units[static_cast<size_t>(u)].push_back(loose[i]);
    }
    for (const std::vector<int>& members : units) {
        if (members.size() < 2) continue;
        SceneObject& object = world().CreateObject(PuzzlePieceGroup::kObjectName);
        object.transform().SetParent(&transform(), true);
        PuzzlePieceGroup& group = object.AddComponent<PuzzlePieceGroup>();
        for (int id : members) group.AddNewPiece(pieces[static_cast<size_t>(id)]);
        // Comes after the last AddNewPiece, so that the centre takes in all members.
        group.RecalculateCenterAndTransformGroup();
    }
    return units;
}

// Tells whether two pieces are neighbours in the picture and now lie to each other as they do
// there, within allowedDistance and allowedRotation. Both ids must be valid indices.
bool PuzzleController::LieJoined(int a, int b) const {
    const PuzzlePiece& pa = pieces[static_cast<size_t>(a)];
    const PuzzlePiece& pb = pieces[static_cast<size_t>(b)];
    const Transform* ta = pa.transform.get();
    const Transform* tb = pb.transform.get();
    if (!ta || !tb) return false;
    const float D = allowedDistance;
    // The offset from b to a in the finished picture. With pieces 2 by 2 and a tolerance of 0.3,
    // (2, 0) is a neighbour, (2, 2) is diagonal, and (4, 0) exceeds the limit of 2.2.
    const Vec2 d = Vec2(pa.startPosition - pb.startPosition);
    const Vec2 m = Vec2((pa.size + pb.size) * 0.5f);
    if (std::fabs(d.x) > D && std::fabs(d.y) > D) return false;                    // diagonal
    if (std::fabs(d.x) > 1.1f * m.x || std::fabs(d.y) > 1.1f * m.y) return false;  // not neighbours
    float turn = std::fmod(EulerDegrees(ta->rotation() * glm::inverse(tb->rotation())).z, 360.f);
    // Brings the difference into -180 to 180, so that 359 degrees counts as a turn of -1.
    if (turn > 180.f) turn -= 360.f;
    if (turn < -180.f) turn += 360.f;
    if (std::fabs(turn) > allowedRotation) return false;
    const float theta = EulerDegrees(ta->rotation()).z * kDeg2Rad;
    const float cs = std::cos(theta), sn = std::sin(theta);
    // The picture offset turned by a's rotation: at 90 degrees (2, 0) becomes (0, 2). The pieces
    // may thus lie joined anywhere on the table and at any angle.
    const Vec2 e{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
    return glm::length(Vec2(ta->position() - tb->position()) - e) <= D;
}

// The filter is reset first, so a missing or unreadable entry leaves the default one, and the look
// is brought up to date in every case.
void PuzzleController::LoadFilter(const std::string& key) {
    filter_ = PieceFilter();
    PrefStore& prefs = world().prefs();
    if (prefs.HasKey(key)) {
        if (std::optional<PieceFilter> stored = PieceFilter::FromText(prefs.GetString(key)))
            filter_ = *stored;
        else
            world().log.Warning("The stored filter of <i>" + key + "</i> is unreadable: all pieces show",
                                &sceneObject());
    }
    ApplyFilterLook();
}

void PuzzleController::SetFilter(const PieceFilter& _filter) {
    filter_ = _filter;
    ApplyFilterLook();
}

bool PuzzleController::PassesFilter(int _id) const {
    if (_id < 0 || static_cast<size_t>(_id) >= pieces.size()) return false;
    return filter_.Passes(pieces[static_cast<size_t>(_id)]);
}

// Gives the first id of each slot to be shown. A group is listed whatever the filter says; only
// single pieces are tested.
std::vector<int> PuzzleController::TrayShown() const {
    std::vector<int> shown;
    shown.reserve(tray_.size());
    for (const PieceTray::Slot& slot : tray_.slots())
        if (slot.size() > 1 || filter_.Passes(pieces[static_cast<size_t>(slot.front())]))
            shown.push_back(slot.front());
    return shown;
}

void PuzzleController::ApplyFilterLook() {
    const size_t n = pieces.size();
    dimmed_.resize(n, 0);
    // Without an active filter there is still work while a piece is dimmed from before.
    if (!filter_.active() && std::find(dimmed_.begin(), dimmed_.end(), 1) == dimmed_.end()) return;
    // Marks the pieces that may be dimmed: moved ones directly under the root. The rest stay 0, so
    // a dimmed piece that has since joined a group or gone home gets its full look back, as do all
    // when the filter is off.
    std::vector<char> single(n, 0);
    Transform& root = transform();
    if (filter_.active())
        for (int id : movedPieces) {
            const Transform* t = pieces[static_cast<size_t>(id)].transform.get();
            single[static_cast<size_t>(id)] = t && t->parent() == &root;
        }
    for (size_t i = 0; i < n; ++i) {
        const bool dim = single[i] && !filter_.Passes(pieces[i]);
        if (static_cast<bool>(dimmed_[i]) == dim) continue;
        dimmed_[i] = dim;
        if (auto* sprite = dynamic_cast<SpriteDrawable*>(pieces[i].renderer.get()))
            sprite->color.a = dim ? dimmedAlpha : 1.f;
        // The shadow of a dimmed piece would show through it.
        if (Transform* t = pieces[i].transform.get(); t && t->childCount() > 0)
            if (auto* shadow = t->GetChild(0)->sceneObject().GetComponent<SpriteDrawable>())
                shadow->SetEnabled(!dim);
    }
}

}  // namespace tessaro
