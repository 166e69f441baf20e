// GameController: the countdown, the hints and the game values kept in the preference store.
//
// Keys, with K the name of the puzzle's object: K, K + "_Positions", K + "_Tray" and K + "_Filter"
// (the puzzle's progress, written by the puzzle itself), K + "_hints" (int, hints left), K + "_timer" (float,
// seconds left), K + "_elapsed" (float, seconds played in this game).
//
// Saves go to disk (Save, then a flush) on quit, on going to the background, on losing focus, and
// after a change of the puzzle at most every kSaveInterval seconds of real time. Real time, so
// that a paused game still saves its last move.
#include <cmath>
#include <cstdio>
#include <limits>

#include "ads/AdsManager.hpp"
#include "control/GameController.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace {

// The screen a game was kept on, beside its other entries.
constexpr const char* kScreenSuffix = "_Screen";

// A stored int, or nothing when the key is missing or holds another type.
bool ReadStoredInt(const PrefStore& prefs, const std::string& key, int& out) {
    if (!prefs.HasKey(key)) return false;
    // The store gives the default for a value of another type: two defaults tell them apart.
    const int a = prefs.GetInt(key, 0);
    const int b = prefs.GetInt(key, 1);
    if (a != b) return false;
    out = a;
    return true;
}

// A stored finite float, or nothing when the key is missing, holds another type or is not finite.
bool ReadStoredFloat(const PrefStore& prefs, const std::string& key, float& out) {
    if (!prefs.HasKey(key)) return false;
    const float v = prefs.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

std::string GameController::SaveKey() const {
    const PuzzleController* p = puzzle.get();
    return p ? p->sceneObject().name() : std::string();
}

float GameController::timeLeft() const {
    return timerTime_ - world().time.time();
}

// ---- countdown -------------------------------------------------------------------------------

std::string GameController::FormatTimeLeft(float seconds) {
    const double left = std::fabs(static_cast<double>(seconds));
    const auto minutes = static_cast<long long>(left / 60.0);
    const auto secs = static_cast<long long>(std::fmod(left, 60.0));
    std::string text = std::to_string(minutes) + ":";
    if (secs < 10) text += '0';
    return text + std::to_string(secs);
}

void GameController::ProcessTimer() {
    if (timer <= 0.f || gameFinished_) return;
    const float now = world().time.time();
    if (timerTime_ < now) {
        PlayMusic(musicLose, false);
        if (SceneObject* lose = loseUI.get()) lose->SetActive(true);
        gameFinished_ = true;
        if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowInterstitial(false);
        return;
    }
    ShowTimeLeft();
}

void GameController::AddFrameDue(FrameDue& due) const {
    if (gameFinished_) {
        // The picture fades in (ShowBackground), on real time.
        const SceneObject* lose = loseUI.get();
        if (background && backgroundColor_.a < 1.f && !(lose && lose->activeSelf()) && !invertRules)
            due.Now();
    } else if (puzzle && timer > 0.f) {
        // The label changes when the whole seconds left drop below the ones it shows, and the game
        // is lost once none are left (ProcessTimer); both on the game clock.
        if (timerCounterUI && shownSeconds_ < 0)
            due.Now();
        else
            due.AtGameTime(static_cast<double>(timerTime_) -
                           static_cast<double>(timerCounterUI ? shownSeconds_ : 0));
    }
    // A held piece is saved where it is put down, and letting go is an event of its own.
    PuzzleController* p = puzzle.get();
    if (unsavedChanges_ && !restartPending_ && !(p && p->GetCurrentPiece()))
        due.AtRealTime(lastSaveRealTime_ + kSaveInterval);
}

void GameController::ShowTimeLeft() {
    Label* label = timerCounterUI.get();
    if (!label) return;
    // The text changes once a second; build it only then.
    const float left = timerTime_ - world().time.time();
    const auto whole = static_cast<long long>(std::fabs(static_cast<double>(left)));
    if (whole == shownSeconds_) return;
    shownSeconds_ = whole;
    label->text = FormatTimeLeft(left);
}

// ---- hints -----------------------------------------------------------------------------------

bool GameController::waitingForReward() const {
    AdsManager* ads = AdsManager::Instance.get();
    return ads && ads->onRewardedVideoCallBack.Contains(*this);
}

void GameController::TidyTable() {
    PuzzleController* p = puzzle.get();
    if (!p || paused_ || gameFinished_ || p->GetCurrentPiece()) return;
    p->TidyTable();
    unsavedChanges_ = true;
}

void GameController::CheckHint() {
    AdsManager* ads = AdsManager::Instance.get();
    if (ads && ads->HasRewardedVideo()) {
        // One listener at a time: a video that ended without its reward must not make the next
        // reward pay out twice.
        if (!ads->onRewardedVideoCallBack.Contains(*this))
            ads->onRewardedVideoCallBack.Add(*this, [this](const AdSdkPlacement& placement) {
                Instance_onRewardedVideoCallBack(placement);
            });
        ads->ShowRewardedAd();
        return;
    }
    if (SceneObject* panel = NoVideoPanel.get()) panel->SetActive(true);
    Invoke("HideVideoObj", 3.f);
}

void GameController::Instance_onRewardedVideoCallBack(const AdSdkPlacement& /*placement*/) {
    Invoke("ShowHint", 1.f);
    RemoveRewardListener();
}

void GameController::RemoveRewardListener() {
    if (AdsManager* ads = AdsManager::Instance.get()) ads->onRewardedVideoCallBack.RemoveAll(*this);
}

std::string GameController::HintCountText(int hintsLeft) {
    return hintsLeft < 0 ? std::string() : std::to_string(hintsLeft);
}

void GameController::ShowHint() {
    PuzzleController* p = puzzle.get();
    if (gameFinished_ || remainingHints_ == 0 || !p) return;
    // Spent only when a piece goes home (none can while every loose piece lies in a group).
    if (p->ReturnPiece(-1, -1.f) < 0) return;
    --remainingHints_;
    if (Label* label = hintCounterUI.get()) {
        if (remainingHints_ == 0) ShowHintControl();
        label->text = HintCountText(remainingHints_);
    }
    if (AudioPlayer* player = soundPlayer.get(); player && player->enabled() && soundAssemble)
        player->PlayOneShot(soundAssemble);
    unsavedChanges_ = true;
}

void GameController::ShowHintControl() {
    Label* label = hintCounterUI.get();
    Transform* parent = label ? label->transform().parent() : nullptr;
    // Shown exactly while hints are left (a negative count never runs out).
    if (parent) parent->sceneObject().SetActive(remainingHints_ != 0);
}

void GameController::HideVideoObj() {
    if (SceneObject* panel = NoVideoPanel.get()) panel->SetActive(false);
}

// ---- the saved game --------------------------------------------------------------------------

void GameController::Load() {
    PuzzleController* p = puzzle.get();
    if (!p) return;
    PrefStore& prefs = world().prefs();
    const std::string key = SaveKey();
    p->LoadProgress(key);
    // The screen it was kept on, "W x H": a screen of another shape may leave pieces out of view.
    keptOnScreen_.reset();
    if (p->enablePositionSaving && prefs.HasKey(key + "_Positions")) {
        int w = 0, h = 0;
        if (std::sscanf(prefs.GetString(key + kScreenSuffix).c_str(), "%d x %d", &w, &h) == 2 && w > 0 &&
            h > 0)
            keptOnScreen_ = glm::ivec2(w, h);
        keptFor_ = p;
    }

    int hints = 0;
    // Only a game whose hints never run out counts below zero.
    if (ReadStoredInt(prefs, key + "_hints", hints) && (hints >= 0 || hintLimit < 0)) {
        remainingHints_ = hints;
        if (Label* label = hintCounterUI.get()) label->text = HintCountText(remainingHints_);
        ShowHintControl();
    } else {
        world().log.Info("No saved data found for: " + key + "_hints", &sceneObject());
        remainingHints_ = hintLimit;
    }

    float left = 0.f;
    if (ReadStoredFloat(prefs, key + "_timer", left)) {
        remainingTime_ = left;
    } else {
        world().log.Info("No saved data found for: " + key + "_timer", &sceneObject());
        remainingTime_ = timer;
    }

    float elapsed = 0.f;
    elapsedSeconds_ = ReadStoredFloat(prefs, key + "_elapsed", elapsed) && elapsed >= 0.f ? elapsed : 0.f;
}

void GameController::Save() {
    PuzzleController* p = puzzle.get();
    // A won game is never stored: the win cleared it, and the next start is a fresh game.
    if (!p || won_) return;
    PrefStore& prefs = world().prefs();
    const std::string key = SaveKey();
    p->SaveProgress(key);
    prefs.SetInt(key + "_hints", remainingHints_);
    prefs.SetFloat(key + "_timer", timerTime_ - world().time.time());
    prefs.SetFloat(key + "_elapsed", elapsedSeconds_);
    const Screen& screen = world().screen;
    prefs.SetString(key + kScreenSuffix,
                    std::to_string(screen.width) + " x " + std::to_string(screen.height));
}

void GameController::SaveAndFlush() {
    World& w = world();
    if (!restartPending_) Save();
    w.prefs().Flush();
    unsavedChanges_ = false;
    lastSaveRealTime_ = w.time.realtimeAsDouble();
}

void GameController::SaveChangesWhenDue() {
    if (!unsavedChanges_ || restartPending_) return;
    PuzzleController* p = puzzle.get();
    // A held piece is saved where it is put down.
    if (p && p->GetCurrentPiece() != nullptr) return;
    if (world().time.realtimeAsDouble() - lastSaveRealTime_ < kSaveInterval) return;
    SaveAndFlush();
}

void GameController::OnApplicationQuit() {
    SaveAndFlush();
}

void GameController::OnApplicationPause(bool paused) {
    if (paused) SaveAndFlush();
}

void GameController::OnApplicationFocus(bool focused) {
    if (!focused) SaveAndFlush();
}

void GameController::ResetPuzzle() {
    PuzzleController* p = puzzle.get();
    if (!p) return;
    World& w = world();
    PrefStore& prefs = w.prefs();
    const std::string key = SaveKey();
    w.time.SetTimeScale(0.f);
    p->ResetProgress(key);
    keptOnScreen_.reset();
    remainingHints_ = hintLimit;
    timerTime_ = w.time.time() + timer;
    shownSeconds_ = -1;
    elapsedSeconds_ = 0.f;
    prefs.SetInt(key + "_hints", hintLimit);
    prefs.SetFloat(key + "_timer", timer);
    prefs.DeleteKey(key + "_elapsed");
    if (Label* label = hintCounterUI.get()) {
        label->sceneObject().SetActive(remainingHints_ > 0);
        label->text = HintCountText(remainingHints_);
    }
    // The hints are back: so is the control that gives them.
    ShowHintControl();
    p->DecomposePuzzle(false, nullptr);
    // A reset from the pause panel leaves the game paused: the clock runs again only on resume.
    ApplyClock();
    // The cleared game goes to disk, and the moves before the reset are no longer waiting to be saved.
    unsavedChanges_ = false;
    prefs.Flush();
}

void GameController::ClearStoredGame() {
    if (!puzzle) return;
    PrefStore& prefs = world().prefs();
    const std::string key = SaveKey();
    prefs.SetString(key, "");
    prefs.DeleteKey(key + "_Positions");
    // The tray and the filter belong to the game too: a fresh one starts with neither.
    prefs.DeleteKey(key + "_Tray");
    prefs.DeleteKey(key + "_Filter");
    prefs.DeleteKey(key + kScreenSuffix);
    prefs.SetInt(key + "_hints", hintLimit);
    prefs.SetFloat(key + "_timer", timer);
    prefs.DeleteKey(key + "_elapsed");
    unsavedChanges_ = false;
    prefs.Flush();
}

void GameController::Restart() {
    World& w = world();
    if (SceneObject* panel = loadingPanel.get()) panel->SetActive(true);
    if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowInterstitial(true);
    w.time.SetTimeScale(1.f);
    if (puzzle) {
        ClearStoredGame();
        // Until the reload the old game is still on the table: no save may write it back.
        restartPending_ = true;
    }
    Invoke("LoadGameplay", 2.f);
}

}  // namespace tessaro
