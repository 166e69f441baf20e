// PuzzleController: snapshots of the table, for taking moves back.
#include <algorithm>
#include <cmath>

#include "engine/PuzzleController.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {

// Captures the table as a snapshot, compares two snapshots and puts one back, with a bounded stack
// of them for taking moves back. TakeSnapshot records place, turn and group of the moved pieces
// plus the tray's slots. RestoreSnapshot rebuilds in a fixed order: empty the tray, dissolve the
// groups, place the pieces, make the groups again, fill the tray. Each step relies on the one
// before it, since groups are centred on placed pieces and PutInTray accepts only moved pieces
// under the root or in a group.
bool SameTable(const TableSnapshot& a, const TableSnapshot& b) {
    if (a.pieces.size() != b.pieces.size() || a.groups != b.groups || a.tray != b.tray) return false;
    for (size_t i = 0; i < a.pieces.size(); ++i) {
        const TableSnapshot::Piece& p = a.pieces[i];
        const TableSnapshot::Piece& q = b.pieces[i];
        if (p.home != q.home || p.group != q.group) return false;
        // Two pieces at home are equal whatever position their entries hold.
        if (p.home) continue;
        if (glm::length(p.position - q.position) > 1e-4f) return false;
        // A quaternion and its negative are the same rotation, hence the absolute value. The dot
        // product is the cosine of half the angle between them, so turns below about 0.16 degrees
        // count as equal.
        if (std::abs(glm::dot(p.rotation, q.rotation)) < 1.f - 1e-6f) return false;
    }
    return true;
}

// At the limit the oldest snapshot is dropped, so the latest moves are the ones that can be taken
// back.
void MoveHistory::Push(TableSnapshot before) {
    if (moves_.size() >= kLimit) moves_.erase(moves_.begin());
    moves_.push_back(std::move(before));
}

// Hands out the newest snapshot and removes it; an empty history gives nullopt.
std::optional<TableSnapshot> MoveHistory::Pop() {
    if (moves_.empty()) return std::nullopt;
    TableSnapshot last = std::move(moves_.back());
    moves_.pop_back();
    return last;
}

// Pieces that are not in movedPieces keep the default entry. Groups are numbered as they are first
// met: with 3, 8, 5 moved and 3 and 5 grouped, both get group 0 and 8 gets none.
TableSnapshot PuzzleController::TakeSnapshot() const {
    TableSnapshot snap;
    snap.pieces.resize(pieces.size());
    const Transform* root = &RootTransform();
    std::vector<const PuzzlePieceGroup*> seenGroups;
    for (int id : movedPieces) {
        const PuzzlePiece& piece = pieces[static_cast<size_t>(id)];
        const Transform* t = piece.transform.get();
        if (!t) continue;
        TableSnapshot::Piece& s = snap.pieces[static_cast<size_t>(id)];
        s.home = false;
        s.position = t->position();
        s.rotation = t->rotation();
        const Transform* parent = t->parent();
        if (!parent || parent == root) continue;
        const PuzzlePieceGroup* group = parent->sceneObject().GetComponent<PuzzlePieceGroup>();
        if (!group) continue;
        // seenGroups and snap.groups grow together, so an index into one is valid for the other.
        auto it = std::find(seenGroups.begin(), seenGroups.end(), group);
        if (it == seenGroups.end()) {
            seenGroups.push_back(group);
            std::vector<int> members;
            for (const PuzzlePiece* m : group->puzzlePieces) members.push_back(GetPieceId(m));
            snap.groups.push_back(std::move(members));
            it = seenGroups.end() - 1;
        }
        s.group = static_cast<int>(it - seenGroups.begin());
    }
    snap.tray = tray_.slots();
    return snap;
}

// Refuses, with nothing changed, a snapshot of another piece count or a call while an object is
// held.
bool PuzzleController::RestoreSnapshot(const TableSnapshot& _snapshot) {
    if (_snapshot.pieces.size() != pieces.size() || currentObject) return false;
    Transform& root = transform();
    // The tray is filled again below, in its old order, once the pieces lie where they lay.
    for (int id : std::vector<int>(tray_.ids())) LeaveTray(id);

    // Every group goes; the snapshot's groups are made again below.
    std::vector<SceneObject*> groupObjects;
    for (PuzzlePiece& piece : pieces) {
        piece.StopGlide();
        Transform* t = piece.transform.get();
        if (!t || t->parent() == &root || !t->parent()) continue;
        if (auto* group = t->parent()->sceneObject().GetComponent<PuzzlePieceGroup>()) {
            SceneObject* o = &group->sceneObject();
            if (std::find(groupObjects.begin(), groupObjects.end(), o) == groupObjects.end())
                groupObjects.push_back(o);
            // Every member passes here, so the list may be cleared again for the same group; the
            // later ones still find it through their parent.
            group->puzzlePieces.clear();
            t->SetParent(&root, true);
        }
    }
    // Destroyed only after the loop, because pieces not yet visited still hang under these
    // objects.
    for (SceneObject* o : groupObjects) world().Destroy(o);

    for (size_t i = 0; i < pieces.size(); ++i) {
        const TableSnapshot::Piece& s = _snapshot.pieces[i];
        const int id = static_cast<int>(i);
        if (s.home) {
            // A piece already at home is left alone.
            if (IsMoved(id)) ReturnPiece(id, 0.f);
            continue;
        }
        Transform* t = pieces[i].transform.get();
        if (!t) continue;
        t->SetRotation(s.rotation);
        MovePiece(id, s.position, false, 0.f);
    }

    // The pieces lie in their old places by now, which the centring of the group depends on.
    for (const std::vector<int>& members : _snapshot.groups) {
        if (members.size() < 2) continue;
        SceneObject& object = world().CreateObject(PuzzlePieceGroup::kObjectName);
        object.transform().SetParent(&root, true);
        PuzzlePieceGroup& group = object.AddComponent<PuzzlePieceGroup>();
        for (int id : members)
            if (id >= 0 && static_cast<size_t>(id) < pieces.size())
                group.AddNewPiece(pieces[static_cast<size_t>(id)]);
        group.RecalculateCenterAndTransformGroup();
        // Taken in, the members sit a hair in front of the group's mean depth: the group goes back
        // to the depth they had, or every undo would bring them nearer.
        if (!group.puzzlePieces.empty())
            if (const Transform* first = group.puzzlePieces.front()->transform.get()) {
                const float was =
                    _snapshot.pieces[static_cast<size_t>(GetPieceId(group.puzzlePieces.front()))].position.z;
                const Vec3 at = object.transform().position();
                // If the first member was at depth 5.0 and now lies at 4.9, the group moves by 0.1
                // and carries its members with it.
                object.transform().SetPosition({at.x, at.y, at.z + was - first->position().z});
            }
    }
    CreateUngroupedPiecesList();
    // A group's slot puts the group made again above back in whole.
    for (const std::vector<int>& slot : _snapshot.tray)
        if (!slot.empty()) PutInTray(slot.front());
    // Clears the selection and the state of the move, so that play goes on from the restored table
    // with nothing picked.
    currentPiece = -1;
    state = PuzzleState::None;
    return true;
}

}  // namespace tessaro
