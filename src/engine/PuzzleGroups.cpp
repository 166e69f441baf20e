// PuzzleController: rebuilding groups after a restore, and the list of loose pieces in no group.
#include "engine/PuzzleController.hpp"
#include "platform/SceneObject.hpp"

namespace tessaro {

void PuzzleController::TryToClampAllGroups() {
    if (!GroupsOn()) return;
    overlappedPieces.clear();
    Transform& root = transform();

    // Every pass compares one loose piece with all others, so the boxes are kept between passes
    // and read again only for pieces that a join may have moved (the members of the new group).
    const size_t n = pieces.size();
    std::vector<Box3> boxes(n);
    std::vector<char> boxFresh(n, 0);
    auto boxOf = [&](int id) -> const Box3& {
        const size_t i = static_cast<size_t>(id);
        if (!boxFresh[i]) {
            boxes[i] = pieces[i].Bounds();
            boxFresh[i] = 1;
        }
        return boxes[i];
    };
    std::vector<Transform*> transforms(n, nullptr);
    for (size_t i = 0; i < n; ++i) transforms[i] = pieces[i].transform.get();

    for (size_t i = 0; i < movedPieces.size(); ++i) {
        const int a = movedPieces[i];
        Transform* ta = transforms[static_cast<size_t>(a)];
        if (!ta || InTray(a)) continue;
        Transform* parentA = ta->parent();
        const bool aUnderRoot = parentA == &root;
        for (int c : movedPieces) {
            if (c == a || InTray(c)) continue;
            Transform* tc = transforms[static_cast<size_t>(c)];
            if (!tc) continue;
            if (!aUnderRoot && parentA == tc->parent()) continue;
            if (boxOf(a).Intersects(boxOf(c))) overlappedPieces.push_back(&pieces[static_cast<size_t>(c)]);
        }
        for (PuzzlePiece* o : overlappedPieces) {
            if (!PuzzlePieceGroup::MergeGroupsOrPieces(pieces[static_cast<size_t>(a)], *o, *this)) continue;
            SceneObject* holder = PuzzlePieceGroup::GetGroupObjectIfPossible(&ta->sceneObject());
            if (PuzzlePieceGroup* g = holder->GetComponent<PuzzlePieceGroup>()) {
                for (PuzzlePiece* m : g->puzzlePieces) {
                    const int id = GetPieceId(m);
                    if (id >= 0) boxFresh[static_cast<size_t>(id)] = 0;
                }
            }
        }
        overlappedPieces.clear();
    }
    CreateUngroupedPiecesList();
}

void PuzzleController::CreateUngroupedPiecesList() {
    ungroupedPieces.clear();
    Transform& root = transform();
    for (int id : movedPieces) {
        Transform* t = pieces[static_cast<size_t>(id)].transform.get();
        if (t && t->parent() == &root) ungroupedPieces.push_back(id);
    }
}

void PuzzleController::UpdateUngroupedPiecesList() {
    Transform& root = transform();
    std::erase_if(ungroupedPieces, [&](int id) {
        Transform* t = pieces[static_cast<size_t>(id)].transform.get();
        return !t || t->parent() != &root;
    });
}

}  // namespace tessaro
