// PuzzleController: the tray of pieces put aside, and the filter of the loose pieces.
#include <algorithm>

#include "engine/PuzzleController.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace {
// Keeps the tray of pieces put aside and a filter over the loose ones. Putting a piece aside sets
// its flag in inTray_, adds its id to tray_ and switches its object off; leaving undoes all three,
// so flag, list and visibility must change together. The piece stays in movedPieces meanwhile,
// which is why table code has to ask InTray. The filter moves nothing: it only dims loose pieces
// and narrows the list that TrayShown returns.
void ShowObject(const PuzzlePiece& piece, bool shown) {
    if (Transform* t = piece.transform.get()) t->sceneObject().SetActive(shown);
}
}  // namespace

bool PuzzleController::InTray(int _id) const {
    return _id >= 0 && static_cast<size_t>(_id) < inTray_.size() && inTray_[static_cast<size_t>(_id)];
}

// Refuses, changing nothing, a piece that is out of range, already in the tray, not moved, held,
// or not directly under the root.
bool PuzzleController::PutInTray(int _id, int _at) {
    if (_id < 0 || static_cast<size_t>(_id) >= pieces.size() || InTray(_id) || !IsMoved(_id)) return false;
    if (currentObject && currentPiece == _id) return false;
    PuzzlePiece& piece = pieces[static_cast<size_t>(_id)];
    Transform* t = piece.transform.get();
    if (!t || t->parent() != &transform()) return false;  // a group's member stays with its group
    piece.StopGlide();
    // The flags get their full size only here; until then InTray answers false through its size
    // check.
    inTray_.resize(pieces.size(), 0);
    inTray_[static_cast<size_t>(_id)] = 1;
    tray_.Add(_id, _at);
    ShowObject(piece, false);
    return true;
}

void PuzzleController::LeaveTray(int id) {
    if (!InTray(id)) return;
    inTray_[static_cast<size_t>(id)] = 0;
    tray_.Remove(id);
    ShowObject(pieces[static_cast<size_t>(id)], true);
}

bool PuzzleController::TakeFromTray(int _id, Vec3 _worldPosition) {
    if (!InTray(_id)) return false;
    LeaveTray(_id);
    PuzzlePiece& piece = pieces[static_cast<size_t>(_id)];
    if (Transform* t = piece.transform.get()) {
        const Vec2 offset = piece.GetPieceCenterOffset();
        t->SetPosition({_worldPosition.x - offset.x, _worldPosition.y - offset.y, t->position().z});
    }
    // Listed last: a press where it now lies picks it, whatever lies under it.
    RemoveId(movedPieces, _id);
    movedPieces.push_back(_id);
    return true;
}

void PuzzleController::LoadTray(const std::string& key) {
    // Iterates over a copy, because LeaveTray removes ids from the list being walked.
    for (int id : std::vector<int>(tray_.ids())) LeaveTray(id);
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
    // Only the look is copied over; the ids must pass through PutInTray so that flags and objects
    // follow. Pieces must therefore already be moved and parented.
    tray_.hidden = stored->hidden;
    tray_.scroll = stored->scroll;
    // Only loose pieces go back into the tray (one counted home in the other entries stays home).
    for (int id : stored->ids()) PutInTray(id);
}

void PuzzleController::SetFilter(const PieceFilter& _filter) {
    filter_ = _filter;
    ApplyFilterLook();
}

bool PuzzleController::PassesFilter(int _id) const {
    if (_id < 0 || static_cast<size_t>(_id) >= pieces.size()) return false;
    return filter_.Passes(pieces[static_cast<size_t>(_id)]);
}

// Keeps tray order, but an index here is not an index into the tray: with ids 3, 8, 5 and 8
// filtered out, 5 is at 1 instead of 2.
std::vector<int> PuzzleController::TrayShown() const {
    std::vector<int> shown;
    shown.reserve(tray_.size());
    for (int id : tray_.ids())
        if (filter_.Passes(pieces[static_cast<size_t>(id)])) shown.push_back(id);
    return shown;
}

void PuzzleController::ApplyFilterLook() {
    const size_t n = pieces.size();
    dimmed_.resize(n, 0);
    if (!filter_.active() && std::find(dimmed_.begin(), dimmed_.end(), 1) == dimmed_.end()) return;
    // With the filter off this stays all zero, so every piece still dimmed is restored below.
    std::vector<char> single(n, 0);
    Transform& root = transform();
    if (filter_.active())
        for (int id : movedPieces) {
            const Transform* t = pieces[static_cast<size_t>(id)].transform.get();
            // Members of a group are never dimmed, whatever the filter says.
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
