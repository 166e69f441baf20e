#include "control/GameController.hpp"

#include <algorithm>
#include <cmath>

#include "ads/AdsManager.hpp"
#include "control/CameraController.hpp"
#include "control/PuzzleHandler.hpp"
#include "platform/World.hpp"
#include "platform/ui/Canvas.hpp"

namespace tessaro {

namespace {

// Signed angle in degrees from a to b, both seen as vectors from the screen origin.
float SignedAngle(Vec2 a, Vec2 b) {
    const float lengths = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (lengths < 1e-15f) return 0.f;
    const float cosine = std::clamp(glm::dot(a, b) / lengths, -1.f, 1.f);
    const float angle = std::acos(cosine) * kRad2Deg;
    return a.x * b.y - a.y * b.x < 0.f ? -angle : angle;
}

void SetActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->SetActive(active);
}

}  // namespace

GameController::GameController() {
    RegisterInvokable("ShowHint", [this] { ShowHint(); });
    RegisterInvokable("HideVideoObj", [this] { HideVideoObj(); });
    RegisterInvokable("LoadGameplay", [this] { LoadGameplay(); });
}

GameController::~GameController() = default;

void GameController::Awake() {
    world().gestures.AddClaimant(*this, kGestureOrder);
}

bool GameController::ClaimPress(const GesturePress& press) {
    PuzzleController* p = puzzle.get();
    if (!p || !isActiveAndEnabled() || gameFinished_ || world().time.timeScale() <= 0.f || keyPointer_)
        return false;
    const Vec3 screen{press.screenPosition, 0.f};
    const Camera* cam = gameCamera.get();
    return p->GetPointedPieceId(cam ? cam->ScreenToWorldPoint(screen) : screen, true) != -1;
}

// ---- enable-time set-up ----------------------------------------------------------------------

void GameController::OnEnable() {
    World& w = world();

    // 1. The ads manager puts its overlays on this scene's canvas.
    if (AdsManager* ads = AdsManager::Instance.get()) {
        if (Canvas* canvas = w.FindObjectOfType<Canvas>()) ads->CanvasObj = &canvas->sceneObject();
    }

    // 2-3. The chosen puzzle with its time limit and background transparency.
    ResolveSelection();

    // 4. The camera, orthographic, and the camera controller on it.
    if (!gameCamera) gameCamera = Camera::Main();
    cameraScript_.reset();
    if (Camera* cam = gameCamera.get()) {
        cam->orthographic = true;
        cameraScript_ = cam->sceneObject().GetComponent<CameraController>();
    }

    // 5. Players for the clips the scene gave without one.
    if (!soundPlayer && (soundGrab || soundDrop || soundAssemble))
        soundPlayer = &sceneObject().AddComponent<AudioPlayer>();
    if (!musicPlayer && (musicMain || musicWin || musicLose))
        musicPlayer = &sceneObject().AddComponent<AudioPlayer>();

    // 6. The puzzle and the background by their tags (a handed-over one stays).
    if (findByTag) {
        if (SceneObject* main = w.FindWithTag("Puzzle_Main"); main && !handedOverPuzzle_)
            if (auto* found = main->GetComponent<PuzzleController>()) puzzle = found;
        if (SceneObject* bg = w.FindWithTag("Puzzle_Background"); bg && !handedOverBackground_)
            if (auto* found = bg->GetComponent<Drawable>()) background = found;
    }

    // 7. The stored game, the audio switches, the music.
    Load();
    unsavedChanges_ = false;
    LoadAudioActivity();
    PlayMusic(musicMain, true);

    // 8. Panels.
    SetActive(winUI, false);
    SetActive(loseUI, false);
    SetActive(pauseUI, false);
    if (Label* label = timerCounterUI.get()) label->sceneObject().SetActive(timer > 0.f);

    // 9. The countdown runs from now; the game runs (unless an advert still covers it).
    timerTime_ = w.time.time() + remainingTime_;
    shownSeconds_ = -1;
    paused_ = false;
    heldForAdvert_ = AdvertCovering();
    ApplyClock();
    w.app.SetCursorConfined(true);

    // 10. Nothing to play.
    if (!puzzle) {
        SetEnabled(false);
        return;
    }

    // 11. The puzzle and its background.
    if (StartPuzzle(puzzle.get())) {
        if (PuzzleController* p = puzzle.get()) p->SetPiecesActive(true);
        PrepareBackground(background.get());
    }
    PuzzleController* p = puzzle.get();
    if (!p) return;

    // 12-13. Placement on the screen.
    if (alignWithCamera)
        p->AlignWithCameraCenter(gameCamera.get(), p->anchoring == PuzzleAnchor::Center, true, 0.f);
    if (fitToScreenAnchor != ScreenAnchor::None) {
        p->FitToScreen(gameCamera.get(), fitToScreenAnchor);
        // The fitted view becomes the camera controller's initial one.
        if (CameraController* cc = cameraScript_.get()) cc->ReInit();
    }
}

void GameController::ResolveSelection() {
    PuzzleHandler* h = handler.get();
    if (!h) return;  // no catalogue: the puzzle set on this component (or found by tag) plays
    const int stored = world().prefs().GetInt("SelectedLevel", 0);
    selectedPuzzle = h->ValidIndex(stored) ? stored : 0;
    if (selectedPuzzle != stored) {
        world().log.Warning("<b>Tessaro::GameController:</b> the stored puzzle number " +
                                std::to_string(stored) + " is outside the puzzle list (" +
                                std::to_string(h->puzzleCount()) + " puzzles) - playing puzzle 0",
                            &sceneObject());
    }
    if (!h->ValidIndex(selectedPuzzle)) {
        if (!handedOverPuzzle_) puzzle.reset();  // an empty list: nothing to play
        return;
    }
    const auto i = static_cast<size_t>(selectedPuzzle);
    if (PuzzleController* handed = handedOverPuzzle_.get()) {
        puzzle = handed;  // generated at run time in place of the catalogue's puzzle
    } else {
        if (PuzzleController* chosen = h->puzzlesObj[i].get()) chosen->sceneObject().SetActive(true);
        puzzle = h->puzzlesObj[i];
    }
    if (i < h->puzzleTimer.size()) timer = h->puzzleTimer[i];
    if (i < h->puzzleTransparencies.size()) backgroundTransparency = h->puzzleTransparencies[i];
}

// ---- the frame -------------------------------------------------------------------------------

void GameController::Update() {
    World& w = world();
    const Input& in = w.input;

    // The game's clock stands while a full-screen advert covers the game, and the advert's input
    // is not the game's.
    const bool covered = AdvertCovering();
    HoldClockForAdvert(covered);

    if (!covered && (in.GetKeyUp(Key::Escape) || in.GetKeyUp(Key::AppBack))) Pause();

    PuzzleController* p = puzzle.get();
    if (p && !covered && w.time.timeScale() > 0.f && !gameFinished_) {
        Vec3 pointer = GetPointerPosition(gameCamera.get());

        // Only a press this controller claimed drags: one that began on a loose piece. A press on
        // a widget or on the empty table never picks, even when it slides over a piece, and a held
        // piece keeps being dragged over widgets.
        const GestureArbiter& gestures = w.gestures;
        bool dragInput = gestures.OwnedBy(this) && gestures.held();
        // Keyboard play: the keys' pointer stands in for the mouse and the fingers.
        if (keyPointer_) {
            pointer = keyPointer_->position;
            dragInput = keyPointer_->pressed;
            if (!dragInput) keyPointer_.reset();  // the release happens now
        }

        const float rotation = GetRotationDirection();
        switch (p->ProcessPuzzle(pointer, dragInput, rotation)) {
            case PuzzleState::DragPiece:
                PlaySound(soundGrab);
                break;
            case PuzzleState::ReturnPiece:
                PlaySound(soundAssemble);
                unsavedChanges_ = true;
                break;
            case PuzzleState::DropPiece:  // left where it was dropped, or joined to others
                PlaySound(soundDrop);
                unsavedChanges_ = true;
                break;
            case PuzzleState::PuzzleAssembled:
                WinReaction();
                break;
            case PuzzleState::None:
            case PuzzleState::RotatePiece:
                break;
        }
        elapsedSeconds_ += w.time.deltaTime();
        ProcessTimer();
    } else if (const SceneObject* lose = loseUI.get();
               gameFinished_ && !(lose && lose->activeSelf()) && !invertRules) {
        ShowBackground();
    }

    // The camera pans only while no piece is held and no advert covers the table.
    if (CameraController* cc = cameraScript_.get())
        if (PuzzleController* held = puzzle.get())
            cc->SetEnabled(held->GetCurrentPiece() == nullptr && !covered);

    SaveChangesWhenDue();
}

void GameController::WinReaction() {
    if (PuzzleController* p = puzzle.get(); p && background && !invertRules) p->SetPiecesActive(false);
    SetActive(winUI, true);
    PlayMusic(musicWin, false);
    gameFinished_ = true;
    // The won game is over: it leaves the store as a restart does, so that choosing the puzzle
    // again starts a fresh game (and a solve counts once).
    won_ = true;
    ClearStoredGame();
    if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowInterstitial(false);
}

Vec3 GameController::GetPointerPosition(const Camera* _camera) {
    const Input& in = World::Get().input;
    const Vec3 screen = in.touchCount() > 0 ? Vec3(in.GetTouch(0).position, 0.f) : in.mousePosition();
    return _camera ? _camera->ScreenToWorldPoint(screen) : screen;
}

float GameController::GetRotationDirection() const {
    const Input& in = world().input;
    if (in.touchCount() < 2) return 0.f;
    const Touch& t0 = in.GetTouch(0);
    const Touch& t1 = in.GetTouch(1);
    return SignedAngle(t0.position, t1.position) -
           SignedAngle(t0.position - t0.deltaPosition, t1.position - t1.deltaPosition);
}

// ---- starting and switching ------------------------------------------------------------------

bool GameController::StartPuzzle(PuzzleController* _puzzle) {
    if (!_puzzle) _puzzle = sceneObject().GetComponent<PuzzleController>();
    if (!_puzzle) {
        world().log.Warning(
            "<b>Tessaro::GameController:</b> <i>PuzzleController</i> should be assigned to <i>puzzle</i> "
            "property - "
            "please check " +
                sceneObject().name(),
            &sceneObject());
        return false;
    }
    if (_puzzle->pieces.empty()) _puzzle->Prepare();
    if (PuzzleController* held = puzzle.get(); held && held != _puzzle) held->sceneObject().SetActive(false);
    puzzle = _puzzle;
    _puzzle->sceneObject().SetActive(true);

    const std::string key = _puzzle->sceneObject().name() + "_Positions";
    bool fresh = !world().prefs().HasKey(key) || !_puzzle->enablePositionSaving;
    if (!fresh && _puzzle->GetMovedPieces().empty() && !_puzzle->pieces.empty()) {
        // A finished game was stored (as older versions did): it is not progress. Start afresh.
        ClearStoredGame();
        remainingHints_ = hintLimit;
        if (Label* label = hintCounterUI.get()) label->text = HintCountText(remainingHints_);
        ShowHintControl();
        timerTime_ = world().time.time() + timer;
        fresh = true;
    }
    if (fresh) {
        keptOnScreen_.reset();
        if (invertRules)
            _puzzle->NonrandomPuzzle();
        else
            _puzzle->DecomposePuzzle(false, nullptr);
    }
    _puzzle->invertedRules = invertRules;
    keyPointer_.reset();
    gameFinished_ = false;
    won_ = false;
    return true;
}

void GameController::SwitchPuzzle(PuzzleController* _puzzle, Drawable* _background) {
    // The scene's own switch ends a hand-over.
    if (_puzzle && _puzzle != handedOverPuzzle_.get()) handedOverPuzzle_.reset();
    if (_background && _background != handedOverBackground_.get()) handedOverBackground_.reset();
    if (_puzzle && _puzzle != puzzle.get()) StartPuzzle(_puzzle);
    if (_background && _background != background.get()) PrepareBackground(_background);
}

void GameController::SetHostedPuzzle(PuzzleController* _puzzle) {
    puzzle = _puzzle;
    handedOverPuzzle_ = _puzzle;
}

void GameController::SetHostedBackground(Drawable* _background) {
    background = _background;
    handedOverBackground_ = _background;
}

void GameController::Pause() {
    World& w = world();
    if (!paused_) {
        if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowInterstitial(false);
        paused_ = true;
        w.time.SetTimeScale(0.f);
        w.app.SetCursorConfined(false);
        SetActive(pauseUI, true);
    } else {
        paused_ = false;
        ApplyClock();
        w.app.SetCursorConfined(true);
        SetActive(pauseUI, false);
    }
}

bool GameController::AdvertCovering() const {
    AdsManager* ads = AdsManager::Instance.get();
    AdSdk* sdk = ads ? ads->sdk() : nullptr;
    return sdk && sdk->IsShowingFullScreen();
}

void GameController::ApplyClock() {
    world().time.SetTimeScale(paused_ || heldForAdvert_ ? 0.f : 1.f);
}

void GameController::HoldClockForAdvert(bool covered) {
    if (covered == heldForAdvert_) return;
    heldForAdvert_ = covered;
    ApplyClock();
}

// ---- sounds ----------------------------------------------------------------------------------

void GameController::PlaySound(const std::shared_ptr<const AudioClip>& _sound) {
    AudioPlayer* player = soundPlayer.get();
    if (player && player->enabled() && _sound) player->PlayOneShot(_sound);
}

void GameController::PlayMusic(const std::shared_ptr<const AudioClip>& _music, bool _loop) {
    AudioPlayer* player = musicPlayer.get();
    if (!player || !player->enabled() || !_music) return;
    player->loop = _loop;
    PlayMusic(_music);
}

void GameController::PlayMusic(const std::shared_ptr<const AudioClip>& _music) {
    AudioPlayer* player = musicPlayer.get();
    if (!player || !player->enabled() || !_music) return;
    player->clip = _music;
    player->Play();
}

void GameController::OnDestroy() {
    world().gestures.RemoveClaimant(*this);
    RemoveRewardListener();
}

}  // namespace tessaro
