// PuzzleController: the piece table, its queries, and moving single pieces.
#include "engine/PuzzleController.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Drawable.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace {
constexpr char kUnknown = 2;  // a shadow's covered flag not yet set by this table
constexpr const char* kNoPieces = "In some reason the amount of pieces is 0!";
constexpr const char* kNoSuitablePiece =
    "<color=red>WARNING</color>: No suitable piece for returning (all in place or grouped)";
}  // namespace

void PuzzleController::Awake() {
    RegisterInvokable("TryToClampAllGroups", [this] { TryToClampAllGroups(); });
}

void PuzzleController::LateUpdate() {
    // Pieces join, go home and leave the tray during the frame: their dimming follows.
    ApplyFilterLook();
    ApplyLitLook();
    if (debugDraw) DrawDebug();
}

void PuzzleController::ApplyLitLook() {
    const Transform& root = transform();
    const SceneObject* held = currentObject.get();
    for (PuzzlePiece& piece : pieces) {
        auto* sprite = dynamic_cast<SpriteDrawable*>(piece.renderer.get());
        if (!sprite || !sprite->lit) continue;
        const Transform* t = piece.transform.get();
        sprite->litAllowed = t && t->parent() == &root && &t->sceneObject() != held;
    }

    // Shadows under joined neighbours. All shadows draw below all pieces, so a shadow that the
    // eight pieces around its own cover is seen nowhere.
    const size_t n = pieces.size();
    if (coverers_.size() != 8 * n) FindCoverers();
    shadowCovered_.resize(n, kUnknown);
    for (size_t i = 0; i < n; ++i) {
        const Transform* t = pieces[i].transform.get();
        const Transform* group = t ? t->parent() : nullptr;
        bool covered = group && group != &root && coverers_[8 * i] >= 0;
        for (size_t k = 0; covered && k < 8; ++k) {
            const Transform* other = pieces[static_cast<size_t>(coverers_[8 * i + k])].transform.get();
            covered = other && other->parent() == group;
        }
        if (shadowCovered_[i] == static_cast<char>(covered)) continue;
        shadowCovered_[i] = static_cast<char>(covered);
        if (t && t->childCount() > 0)
            if (auto* shadow = t->GetChild(0)->sceneObject().GetComponent<SpriteDrawable>())
                shadow->covered = covered;
    }
}

void PuzzleController::FindCoverers() {
    // The picture's grid from the home table: each piece's origin is the top-left corner of its
    // cell, so the pieces of a column share their home x and those of a row their home y.
    const size_t n = pieces.size();
    coverers_.assign(8 * n, -1);
    shadowCovered_.assign(n, kUnknown);  // every shadow told again
    float smallest = std::numeric_limits<float>::max();
    for (const PuzzlePiece& p : pieces) smallest = std::min({smallest, p.size.x, p.size.y});
    if (n == 0 || !(smallest > 0.f)) return;
    const float same = 0.25f * smallest;  // far less than a cell
    auto lines = [&](auto coordinate) {
        std::vector<float> v;
        for (const PuzzlePiece& p : pieces) v.push_back(coordinate(p));
        std::sort(v.begin(), v.end());
        std::vector<float> kept;
        for (float x : v)
            if (kept.empty() || x - kept.back() > same) kept.push_back(x);
        return kept;
    };
    const std::vector<float> xs = lines([](const PuzzlePiece& p) { return p.startPosition.x; });
    const std::vector<float> ys =
        lines([](const PuzzlePiece& p) { return -p.startPosition.y; });  // top first
    auto index = [&](const std::vector<float>& v, float x) {
        auto it = std::lower_bound(v.begin(), v.end(), x - same);
        return static_cast<int>(it - v.begin());
    };
    const int cols = static_cast<int>(xs.size()), rows = static_cast<int>(ys.size());
    if (static_cast<size_t>(cols) * static_cast<size_t>(rows) != n) return;  // not one piece a cell
    std::vector<int> at(n, -1);
    std::vector<int> colOf(n), rowOf(n);
    for (size_t i = 0; i < n; ++i) {
        colOf[i] = index(xs, pieces[i].startPosition.x);
        rowOf[i] = index(ys, -pieces[i].startPosition.y);
        int& cell = at[static_cast<size_t>(rowOf[i] * cols + colOf[i])];
        if (cell >= 0) return;
        cell = static_cast<int>(i);
    }
    for (size_t i = 0; i < n; ++i) {
        const int c = colOf[i], r = rowOf[i];
        if (c == 0 || r == 0 || c == cols - 1 || r == rows - 1) continue;  // fewer than eight around it
        const Transform* t = pieces[i].transform.get();
        if (!t || t->childCount() == 0) continue;
        const SceneObject& child = t->GetChild(0)->sceneObject();
        const auto* shadow = child.GetComponent<SpriteDrawable>();
        if (!shadow || !shadow->sprite) continue;
        // The three by three cells around it (the right column and the bottom row as wide as its
        // own), and the shadow's whole image, in home coordinates.
        const float left = xs[static_cast<size_t>(c - 1)], right = xs[static_cast<size_t>(c + 1)];
        const float up = -ys[static_cast<size_t>(r - 1)], down = -ys[static_cast<size_t>(r + 1)];
        const Vec3 home = pieces[i].startPosition;
        const float blockRight = right + (right - home.x), blockBottom = down - (home.y - down);
        const RectF image = shadow->localRect();
        const Vec3 at0 = home + child.transform().localPosition();
        const bool inside = at0.x + image.xMin() >= left && at0.x + image.xMax() <= blockRight &&
                            at0.y + image.yMin() >= blockBottom && at0.y + image.yMax() <= up;
        if (!inside) continue;
        int* out = &coverers_[8 * i];
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
                if (dr != 0 || dc != 0) *out++ = at[static_cast<size_t>((r + dr) * cols + c + dc)];
    }
}

// Prepare and OnCloned set thisTransform; while it is empty the object's own transform stands in.
Transform& PuzzleController::RootTransform() const {
    if (Transform* t = thisTransform.get()) return *t;
    return transform();
}

void PuzzleController::Prepare() {
    if (invertedRules) enablePiecesGroups = false;
    thisTransform = &transform();
    // The running glides point into the old table.
    StopAllRoutines();

    Transform& root = transform();
    const int skip =
        (root.childCount() > 0 && root.GetChild(0)->sceneObject().CompareTag(kBackgroundTag)) ? 1 : 0;
    if (!pieceMaterial_assembled && root.childCount() > skip) {
        // The first piece's look (not the background's, which may come first).
        if (Drawable* d = root.GetChild(skip)->sceneObject().GetComponent<Drawable>())
            pieceMaterial_assembled = d->sharedMaterial();
    }

    pieces.clear();
    tray_ = PieceTray();
    inTray_.clear();
    dimmed_.clear();
    coverers_.clear();
    shadowCovered_.clear();
    filter_ = PieceFilter();
    movedPieces.clear();
    ungroupedPieces.clear();
    overlappedPieces.clear();
    currentPiece = -1;
    currentObject.reset();
    const int count = root.childCount() - skip;
    pieces.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) pieces.emplace_back(*root.GetChild(skip + i), pieceMaterial_assembled);

    if (pieces.empty()) {
        world().log.Warning(kNoPieces, &sceneObject());
        return;
    }
    CalculateBounds();
    const Vec3 firstSize = pieces[0].Bounds().size();
    if (autoHorizontalAreaOffset) {
        horizontalAreaOffset.x = firstSize.x * 0.5f;
        horizontalAreaOffset.y = 0.f;
    }
    if (autoVerticalAreaOffset) {
        verticalAreaOffset.x = 0.f;
        verticalAreaOffset.y = firstSize.y * 0.5f;
    }
    sceneObject().SetTag(kMainTag);
}

void PuzzleController::CalculateBounds() {
    if (pieces.empty()) return;
    // Starts as a point at the first piece's centre, so the box grows around the pieces alone and
    // does not take in the world's origin.
    Box3 box(pieces[0].Bounds().center, Vec3(0.f));
    for (const PuzzlePiece& p : pieces) box.Encapsulate(p.Bounds());
    puzzleBounds = box;
}

// The id comes from the address alone, so a pointer to a copy of a piece gives -1 even if the copy
// is equal.
int PuzzleController::GetPieceId(const PuzzlePiece* _piece) const {
    if (!_piece || pieces.empty()) return -1;
    const PuzzlePiece* first = pieces.data();
    if (_piece < first || _piece >= first + pieces.size()) return -1;
    return static_cast<int>(_piece - first);
}

// Tests the pieces' bounding boxes, not their outlines. The pointer takes each box's own centre
// depth, so only x and y decide. Both searches run from the back: where boxes overlap, the later
// entry of movedPieces wins, or the higher id when all pieces are searched.
int PuzzleController::GetPointedPieceId(Vec3 _pointerPosition, bool _onlyMoved) const {
    auto under = [&](int id) {
        const Box3 b = pieces[static_cast<size_t>(id)].Bounds();
        return b.Contains(Vec3(_pointerPosition.x, _pointerPosition.y, b.center.z));
    };
    if (_onlyMoved) {
        for (auto it = movedPieces.rbegin(); it != movedPieces.rend(); ++it)
            if (!InTray(*it) && under(*it)) return *it;
    } else {
        for (int id = static_cast<int>(pieces.size()) - 1; id >= 0; --id)
            if (under(id)) return id;
    }
    return -1;
}

bool PuzzleController::IsPieceInPlace(int _id, float _allowedDistance, float _allowedRotation) const {
    if (_id < 0 || _id >= static_cast<int>(pieces.size())) return false;
    return IsPieceInPlace(pieces[static_cast<size_t>(_id)], _allowedDistance, _allowedRotation);
}

bool PuzzleController::IsPieceInPlace(const PuzzlePiece& _piece, float _allowedDistance,
                                      float _allowedRotation) const {
    Transform* t = _piece.transform.get();
    if (!t) return false;
    const Vec3 p = t->position();
    // startPosition is local to the root. Both points are compared in world space, so the test
    // also holds for a piece whose parent is a group.
    const Vec3 h = RootTransform().TransformPoint(_piece.startPosition);
    if (fullyIn3D) {
        const Vec3 d = p - h;
        // Squared lengths avoid a square root. The limit itself is outside: a piece exactly
        // _allowedDistance away is not in place, and neither is one whose distance is NaN.
        if (!(glm::dot(d, d) < _allowedDistance * _allowedDistance)) return false;
    } else {
        if (!(glm::length(Vec2(p.x - h.x, p.y - h.y)) < _allowedDistance)) return false;
    }
    if (!randomizeRotation) return true;
    const Quat q = t->localRotation();
    return std::fabs(q.z - _piece.startRotation.z) * kRad2Deg < _allowedRotation;
}

// True when no piece is listed as moved, which is also the case straight after Prepare.
bool PuzzleController::IsAssembled() const {
    return movedPieces.empty();
}

// The pointer leads into the table and is good only until Prepare rebuilds it.
PuzzlePiece* PuzzleController::GetCurrentPiece() {
    if (currentPiece < 0 || currentPiece >= static_cast<int>(pieces.size())) return nullptr;
    return &pieces[static_cast<size_t>(currentPiece)];
}

void PuzzleController::SetPiecesActive(bool isActive) {
    if (pieces.empty()) return;
    // Pieces in the tray stay hidden on the table.
    const PuzzlePiece* first = nullptr;
    for (size_t i = 0; i < pieces.size() && !first; ++i)
        if (!InTray(static_cast<int>(i))) first = &pieces[i];
    if (!first) return;
    // The first piece outside the tray speaks for the rest: if it already has the wanted state, no
    // piece is touched.
    if (Transform* t = first->transform.get(); t && t->sceneObject().activeSelf() == isActive) return;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (Transform* t = pieces[i].transform.get(); t && !InTray(static_cast<int>(i)))
            t->sceneObject().SetActive(isActive);
}

bool PuzzleController::IsMoved(int id) const {
    return std::find(movedPieces.begin(), movedPieces.end(), id) != movedPieces.end();
}

// Keeps each id in the list once. RemoveId erases only the first match, so a second entry would
// leave the piece counted as moved after it went home.
void PuzzleController::AddMoved(int id) {
    if (!IsMoved(id)) movedPieces.push_back(id);
}

void PuzzleController::RemoveId(std::vector<int>& list, int id) {
    auto it = std::find(list.begin(), list.end(), id);
    if (it != list.end()) list.erase(it);
}

// Moves a piece and updates the lists at once, without waiting for a glide to end. A time of zero
// places the piece directly, and a negative time stands for the default movementTime.
void PuzzleController::MovePiece(int _id, Vec3 _targetPosition, bool _useLocalSpace, float _movementTime) {
    if (_id < 0 || _id >= static_cast<int>(pieces.size())) {
        world().log.Info(kNoSuitablePiece, &sceneObject());
        return;
    }
    PuzzlePiece& piece = pieces[static_cast<size_t>(_id)];
    if (_movementTime != 0.f) {
        if (_movementTime < 0.f) _movementTime = movementTime;
        StartRoutine(piece.Move(_targetPosition, _useLocalSpace, _movementTime));
    } else if (Transform* t = piece.transform.get()) {
        if (_useLocalSpace)
            t->SetLocalPosition(_targetPosition);
        else
            t->SetPosition(_targetPosition);
    }
    // The target decides, not the piece's present position, because a glide may still be under
    // way. A piece sent home therefore leaves movedPieces before it arrives, and IsAssembled can
    // already be true while it glides.
    if (Equal(_targetPosition, piece.startPosition)) {
        LeaveTray(_id);
        piece.Assemble();
        RemoveId(movedPieces, _id);
        RemoveId(ungroupedPieces, _id);
    } else {
        AddMoved(_id);
    }
}

int PuzzleController::ReturnPiece(int _id, float _movementTime) {
    if (_id >= static_cast<int>(pieces.size())) return -1;
    if (_id < 0) {
        // The piece in the player's hand is not theirs to take: it would count as home while held.
        const int held = currentObject ? currentPiece : -1;
        // The table's pieces first: a player looking at the table sees which one went.
        std::vector<int> candidates, inTray;
        for (int id : GroupsOn() ? ungroupedPieces : movedPieces)
            if (id != held) (InTray(id) ? inTray : candidates).push_back(id);
        if (candidates.empty()) candidates.swap(inTray);
        if (candidates.empty()) return -1;
        _id = candidates[static_cast<size_t>(world().random.Range(0, static_cast<int>(candidates.size())))];
    }
    PuzzlePiece& piece = pieces[static_cast<size_t>(_id)];
    // A piece from the tray glides home from where the tray shows it; the rest of its group
    // comes out onto the table there too.
    if (InTray(_id)) {
        const std::optional<Vec3> shown = trayPlace ? trayPlace(_id) : std::nullopt;
        const bool grouped = LeaveTray(_id).size() > 1;
        if (PuzzlePieceGroup* group = grouped ? GroupOf(_id) : nullptr; group && shown) {
            Transform& g = group->transform();
            g.SetPosition({shown->x, shown->y, g.position().z});
        } else if (Transform* t = piece.transform.get(); t && shown) {
            const Vec2 offset = piece.GetPieceCenterOffset();
            t->SetPosition({shown->x - offset.x, shown->y - offset.y, t->position().z});
        }
    }
    // Home is local to the root: a piece that has just joined a group (a release that joins and
    // lands in place) leaves the group before it goes there.
    UngroupForReturn(piece);
    if (randomizeRotation)
        if (Transform* t = piece.transform.get()) t->SetLocalRotation(piece.startRotation);
    MovePiece(_id, piece.startPosition, true, _movementTime);
    return _id;
}

// Points the copied table at the copy's own objects, as its entries still refer to the original's.
// A piece for which the map has no counterpart keeps its old references. The ids stay valid
// because the order of the table does not change.
void PuzzleController::OnCloned(const CloneMap& map) {
    thisTransform = &transform();
    for (PuzzlePiece& p : pieces) {
        Transform* t = p.transform.get();
        if (!t) continue;
        if (SceneObject* copy = map.Map(&t->sceneObject())) {
            p.transform = &copy->transform();
            p.renderer = copy->GetComponent<Drawable>();
        }
    }
    // A copy holds nothing, and no tray view shows its tray.
    trayPlace = nullptr;
    // The hand is emptied too: a current object or group kept here would belong to the original.
    overlappedPieces.clear();
    currentPiece = -1;
    currentObject.reset();
    currentObjectTransform.reset();
    currentGroup.reset();
}

}  // namespace tessaro
