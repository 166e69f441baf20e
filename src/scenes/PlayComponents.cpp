#include "scenes/PlayComponents.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/AdsManager.hpp"
#include "engine/ProgressFigures.hpp"
#include "engine/PuzzlePieceGroup.hpp"
#include "platform/World.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/PuzzleSizes.hpp"

namespace tessaro::scenes {

void UndoControl::RecordMove() {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    // A turn of the piece in hand is part of that move: the table before it was kept at the pick-up.
    if (!p || p->GetCurrentPiece()) return;
    history_.Push(p->TakeSnapshot());
    lastLoose_ = -1;  // the move's own change of the count is seen next frame
}

void UndoControl::Tidy() {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    if (!p) return;
    TableSnapshot before = p->TakeSnapshot();
    const int version = p->layoutVersion();
    g->TidyTable();
    if (p->layoutVersion() == version) return;  // refused (paused, over, a piece in hand)
    history_.Push(std::move(before));
    lastLayout_ = p->layoutVersion();
}

void UndoControl::Undo() {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    if (!p || g->gameFinished() || world().time.timeScale() <= 0.f || holding_) return;
    std::optional<TableSnapshot> before = history_.Pop();
    if (!before || !p->RestoreSnapshot(*before)) return;
    lastLoose_ = static_cast<int>(p->GetMovedPieces().size());
    g->MarkChanged();
    Track();
}

void UndoControl::Update() {
    Track();
    // Ctrl+Z (Command+Z on a Mac keyboard), and Z alone; not with Shift, which is redo elsewhere.
    const Input& in = world().input;
    const Key z = Key('z');
    if (holding_ || !(in.GetKeyDown(z, KeyMods::None) || in.GetKeyDown(z, KeyMods::Ctrl) ||
                      in.GetKeyDown(z, KeyMods::Gui)))
        return;
    Undo();
}

void UndoControl::Track() {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    if (!p) return;
    const bool holding = p->GetCurrentPiece() != nullptr;
    const int loose = static_cast<int>(p->GetMovedPieces().size());
    if (holding && !holding_) {
        // Picked up: the table as it lay still before the press (a pick-up lifts and tilts the
        // piece in the frame of the press, perhaps before this runs).
        pickedUp_ = std::move(still_);
        still_.reset();
    } else if (!holding && holding_) {
        if (pickedUp_ && !SameTable(*pickedUp_, p->TakeSnapshot())) history_.Push(std::move(*pickedUp_));
        pickedUp_.reset();
    } else if (!holding && lastLoose_ >= 0 && loose != lastLoose_) {
        history_.Clear();  // a hint or a new scatter
    }
    // A layout that is not a tidying of ours is a new scatter (even one that leaves as many
    // pieces loose as before).
    if (lastLayout_ >= 0 && p->layoutVersion() != lastLayout_) history_.Clear();
    lastLayout_ = p->layoutVersion();
    const Input& in = world().input;
    if (!holding && !in.GetMouseButton(0) && in.touchCount() == 0) still_ = p->TakeSnapshot();
    holding_ = holding;
    lastLoose_ = loose;
    const bool shown = !history_.empty() && !g->gameFinished();
    if (SceneObject* b = button.get(); b && b->activeSelf() != shown) b->SetActive(shown);
}

void PieceTurner::Update() {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    if (!p) return;
    if (const PuzzlePiece* held = p->GetCurrentPiece()) lastPiece_ = p->GetPieceId(held);
    const Input& in = world().input;
    if (in.GetKeyDown(Key('q'))) TurnLeft();
    if (in.GetKeyDown(Key('e'))) TurnRight();
}

void PieceTurner::Turn(float degrees) {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    if (!p || !p->randomizeRotation || g->gameFinished() || world().time.timeScale() <= 0.f) return;
    if (lastPiece_ < 0 || lastPiece_ >= static_cast<int>(p->pieces.size())) return;
    const auto& loose = p->GetMovedPieces();
    if (std::find(loose.begin(), loose.end(), lastPiece_) == loose.end()) return;  // already home
    if (p->InTray(lastPiece_)) return;  // put aside: off the table, not the player's to turn now
    PuzzlePiece& piece = p->pieces[static_cast<size_t>(lastPiece_)];
    Transform* pieceTransform = piece.transform.get();
    if (!pieceTransform) return;
    // A grouped piece turns its whole group about the piece's centre, as a twist does.
    Transform* turned = pieceTransform;
    Transform* parent = pieceTransform->parent();
    const bool grouped = parent && parent->sceneObject().GetComponent<PuzzlePieceGroup>();
    if (grouped) turned = parent;
    if (UndoControl* u = undo.get()) u->RecordMove();
    Box3 bounds = piece.renderer ? piece.renderer->bounds() : Box3();
    turned->RotateAround(bounds.center, {0.f, 0.f, 1.f}, degrees);
    // A piece in hand is tested when it is dropped: sent home now, it would count as home while
    // it still follows the pointer, and stay counted wherever it is dropped.
    if (!grouped && p->GetCurrentPiece() != &piece &&
        p->IsPieceInPlace(lastPiece_, p->allowedDistance, p->allowedRotation))
        p->ReturnPiece(lastPiece_, p->movementTime);
}

bool WinView::won() const {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    return g && p && g->gameFinished() && p->IsAssembled();
}

void WinView::Fold() {
    if (!won()) return;
    if (SceneObject* panel = winPanel.get()) panel->SetActive(false);
    Update();
}

void WinView::Unfold() {
    if (!won()) return;
    if (SceneObject* panel = winPanel.get()) panel->SetActive(true);
    Update();
}

void WinView::Update() {
    const bool isWon = won();
    if (SceneObject* controls = playControls.get(); controls && controls->activeSelf() == isWon)
        controls->SetActive(!isWon);
    const SceneObject* panel = winPanel.get();
    const WinCelebration* party = celebration.get();
    const bool tab = isWon && panel && !panel->activeSelf() && !(party && party->running());
    if (SceneObject* t = winTab.get(); t && t->activeSelf() != tab) t->SetActive(tab);
}

void PictureView::Start() {
    const bool stored = world().prefs().GetInt(kShownKey, 1) != 0;
    if (Toggle* t = toggle.get()) t->SetIsOnWithoutNotify(stored);
    Update();
}

bool PictureView::shown() const {
    const Toggle* t = toggle.get();
    return !t || t->isOn();
}

void PictureView::SetShown(bool on) {
    world().prefs().SetInt(kShownKey, on ? 1 : 0);
    Update();
}

bool PictureView::largeOpen() const {
    const SceneObject* large = largeView.get();
    return large && large->activeSelf();
}

void PictureView::ToggleLarge() {
    if (SceneObject* large = largeView.get()) large->SetActive(!large->activeSelf());
}

void PictureView::Update() {
    GameController* g = game.get();
    if (!g) return;
    // The finished picture always shows.
    const bool want = shown() || g->gameFinished();
    if (Drawable* bg = g->background.get(); bg && bg->enabled() != want) bg->SetEnabled(want);
    // The large picture and its preview go with the play buttons once the game is over.
    if (g->gameFinished() && largeOpen()) largeView->SetActive(false);
}

std::string CatalogueSaveKey(const CatalogueEntry& entry) {
    return SizeSaveKey(entry, OwnSize(entry));
}

std::optional<ProgressFigures> SavedProgress(const PrefStore& prefs, const CatalogueEntry& entry) {
    return SavedProgress(prefs, entry, OwnSize(entry));
}

void ProgressView::Update() {
    GameController* g = game.get();
    PuzzleController* p = g ? g->puzzle.get() : nullptr;
    if (!p) return;
    const int total = static_cast<int>(p->pieces.size());
    const int home = total - static_cast<int>(p->GetMovedPieces().size());
    if (Label* l = progressText.get(); l && (home != shownHome_ || total != shownTotal_)) {
        shownHome_ = home;
        shownTotal_ = total;
        l->text = MakeProgressFigures(home, total).Text();
    }
    if (Label* l = elapsedText.get()) {
        const bool shown = g->timer <= 0.f;
        if (l->sceneObject().activeSelf() != shown) l->sceneObject().SetActive(shown);
        const auto seconds = static_cast<long long>(std::max(0.f, g->elapsedSeconds()));
        if (shown && seconds != shownSeconds_) {
            shownSeconds_ = seconds;
            l->text = PlayerRecords::FormatDuration(static_cast<float>(seconds));
        }
    }
}

void ProgressView::AddFrameDue(FrameDue& due) const {
    const GameController* g = game.get();
    if (!g || !g->puzzle || !elapsedText || g->timer > 0.f || g->gameFinished()) return;
    if (shownSeconds_ < 0) {
        due.Now();
        return;
    }
    const double toNext = static_cast<double>(shownSeconds_ + 1) - static_cast<double>(g->elapsedSeconds());
    due.AtGameTime(world().time.timeAsDouble() + std::max(0.0, toNext));
}

std::string PlayerRecords::FormatDuration(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.f) seconds = 0.f;
    long long s = static_cast<long long>(seconds);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

void PlayerRecords::Update() {
    GameController* g = game.get();
    if (!g || recorded_) return;
    PuzzleController* p = g->puzzle.get();
    if (!g->gameFinished()) return;
    if (p && p->IsAssembled()) RecordWin();
    recorded_ = true;  // a loss is not recorded
}

void PlayerRecords::RecordWin() {
    PrefStore& prefs = world().prefs();
    GameController* g = game.get();
    PuzzleController* p = g->puzzle.get();
    const int pieces = p ? static_cast<int>(p->pieces.size()) : 0;
    prefs.SetInt(kSolvedKey, prefs.GetInt(kSolvedKey) + 1);
    if (pieces > prefs.GetInt(kLargestKey)) prefs.SetInt(kLargestKey, pieces);
    if (g->timer > 0.f) prefs.SetInt(kTimedKey, prefs.GetInt(kTimedKey) + 1);
    // The time of the whole game, over every session of it.
    const float playSeconds = g->elapsedSeconds();
    std::string text = "Time: " + FormatDuration(playSeconds);
    if (!puzzleName.empty()) {
        prefs.SetInt(SolvedKey(puzzleName), 1);
        const std::string bestKey = BestTimeKey(puzzleName);
        float best = prefs.GetFloat(bestKey, -1.f);
        if (best < 0.f || playSeconds < best) {
            prefs.SetFloat(bestKey, playSeconds);
            text += "   New best!";
        } else {
            text += "   Best: " + FormatDuration(best);
        }
    }
    if (Label* l = resultText.get()) l->text = text;
    prefs.Flush();
    // The rating prompt, once, after the third solved puzzle (the win panel comes first).
    if (prefs.GetInt(kSolvedKey) >= 3 && !prefs.HasKey(kRatePromptKey) && !prefs.HasKey("RateUsClicked")) {
        prefs.SetInt(kRatePromptKey, 1);
        Invoke("RatePrompt", 1.5f, [] {
            if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowRateUsPopUp();
        });
    }
}

void PlayerRecords::PlayNext() {
    if (catalogueSize <= 0) return;
    world().prefs().SetInt("SelectedLevel", (selectedLevel + 1) % catalogueSize);
    world().time.SetTimeScale(1.f);
    world().scenes().LoadScene(kGameplayScene);
}

}  // namespace tessaro::scenes
