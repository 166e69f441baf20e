#pragma once
// GameController: runs one game in the gameplay scene.
//
// When enabled it picks the puzzle chosen on the selection screen from the scene's PuzzleHandler,
// restores the stored game (progress, hints, time left), restores the audio switches and starts
// the music, starts the puzzle, makes its background translucent and places puzzle and camera.
// It claims every press that lands on a loose piece while a game runs (the world's gesture arbiter
// asks it; a press on a widget never reaches it), and drags exactly the gestures it claimed.
// Every frame it turns the pointer into a world position, decides whether the pointer drags,
// reads the two-finger twist, hands all three to the puzzle and reacts to the returned state with
// sounds, the countdown and the win; after a win it fades the background in. It keeps the camera
// controller switched off while a piece is held.
//
// The game is saved, and the store flushed, when the application quits, goes to the background or
// loses focus, and while playing at most every kSaveInterval seconds of real time after a change of
// the puzzle (a drop, a join, a piece sent home, a hint), so that a crash or a system that ends a
// backgrounded game loses little. Restart and ResetPuzzle clear the stored progress; no pending
// save writes the old game back after them.
//
// As a PuzzleHost it takes a puzzle (and background) generated at run time: a puzzle handed over
// with SetHostedPuzzle is played by every later set-up in place of the catalogue's choice, until
// the scene switches puzzles itself (SwitchPuzzle) or the handed-over puzzle is destroyed.
//
// Files: GameController.cpp (set-up, frame, start and switch, pause, sounds),
// GameSession.cpp (countdown, hints, saved values, reset and restart),
// GameBackground.cpp (the background picture and the camera fitted to it),
// GameSettings.cpp (music and sound switches, ways out of the scene).
#include <memory>
#include <optional>
#include <string>

#include "engine/PuzzleController.hpp"
#include "generation/PuzzleHost.hpp"
#include "platform/Camera.hpp"
#include "platform/Component.hpp"
#include "platform/Drawable.hpp"
#include "platform/GestureArbiter.hpp"
#include "platform/Math.hpp"
#include "platform/Ref.hpp"
#include "platform/SceneObject.hpp"
#include "platform/ads/AdSdkTypes.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioPlayer.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/Toggle.hpp"

namespace tessaro {

class CameraController;
class PuzzleHandler;

class GameController : public Component, public PuzzleHost, public GestureClaimant {
  public:
    // Its place among the world's gesture claimants: before the camera's table.
    static constexpr int kGestureOrder = 200;

    GameController();
    ~GameController() override;

    // Index of the puzzle being played in the handler's lists; read from "SelectedLevel" when enabled.
    int selectedPuzzle = 0;
    // The scene's catalogue. Without one, the puzzle set on this component (or found by tag) is played.
    Ref<PuzzleHandler> handler;
    // The camera that shows the puzzle; the main camera when unset.
    Ref<Camera> gameCamera;
    Ref<SceneObject> NoVideoPanel;  // "no rewarded video available"
    Ref<SceneObject> loadingPanel;  // shown while the scene changes
    Ref<PuzzleController> puzzle;
    // Look the puzzle and the background up by their tags ("Puzzle_Main", "Puzzle_Background") when enabled.
    bool findByTag = false;
    // Fit the camera to the puzzle with this anchor when enabled (None: no fitting). Needs a
    // CameraController on the camera.
    ScreenAnchor fitToScreenAnchor = ScreenAnchor::None;
    // Move the puzzle to the camera's centre when enabled.
    bool alignWithCamera = false;
    // The faded picture of the solution behind the pieces.
    Ref<Drawable> background;
    // Alpha of the background during play, when below 1.
    float backgroundTransparency = 0.1f;
    Ref<SceneObject> pauseUI;
    Ref<SceneObject> winUI;
    Ref<SceneObject> loseUI;
    Ref<Label> hintCounterUI;   // the hints left; its parent object is the hint control
    Ref<Label> timerCounterUI;  // the time left, M:SS
    Ref<Toggle> musicToggleUI;
    Ref<Toggle> soundToggleUI;
    Ref<AudioPlayer> musicPlayer;                // created on this object when unset and a music clip is set
    std::shared_ptr<const AudioClip> musicMain;  // looped during play
    std::shared_ptr<const AudioClip> musicWin;   // once, when the puzzle is assembled
    std::shared_ptr<const AudioClip> musicLose;  // once, when the time runs out
    Ref<AudioPlayer> soundPlayer;                // created on this object when unset and a sound clip is set
    std::shared_ptr<const AudioClip> soundGrab;  // a piece is picked up
    std::shared_ptr<const AudioClip> soundDrop;  // a piece is dropped where it does not fit
    std::shared_ptr<const AudioClip> soundAssemble;  // a piece snaps into place; a hint is used
    // Time limit in seconds; 0 or less: none.
    float timer = 0.f;
    // Hints of a fresh game; a negative number never runs out.
    int hintLimit = -1;
    // Inverted rules: every drop completes the dropped piece.
    bool invertRules = false;

    // ---- play --------------------------------------------------------------------------------
    // World point under the pointer: the first touch when there is one, else the mouse.
    static Vec3 GetPointerPosition(const Camera* _camera);
    // This frame's change, in degrees, of the signed angle between the first two touches as seen
    // from the screen origin; 0 with fewer than two touches.
    float GetRotationDirection() const;
    // Makes `_puzzle` (or the controller on this object) the one played, laid out for a new game
    // unless stored positions exist. False when there is no puzzle to start.
    bool StartPuzzle(PuzzleController* _puzzle);
    void SwitchPuzzle(PuzzleController* _puzzle, Drawable* _background = nullptr);
    // Pauses or resumes (the Escape key and the back button call it too). The game owns its clock:
    // it stands while paused and while a full-screen advert covers the game, and runs again only
    // when neither holds it; one resume resumes, whatever adverts came and went.
    void Pause();
    bool paused() const { return paused_; }
    void PlaySound(const std::shared_ptr<const AudioClip>& _sound);
    void PlayMusic(const std::shared_ptr<const AudioClip>& _music, bool _loop);
    void PlayMusic(const std::shared_ptr<const AudioClip>& _music);

    // A pointer driven by keys (keyboard play) in place of the mouse and the fingers: while one is
    // set, the play step hands the puzzle its world position and whether it is pressed, and presses
    // of the mouse or a finger pick nothing. Set unpressed, it lets go of what it held in the next
    // play step and is then forgotten.
    struct KeyPointer {
        Vec3 position{0.f};  // world units
        bool pressed = false;
    };
    void SetKeyPointer(const KeyPointer& pointer) { keyPointer_ = pointer; }
    const std::optional<KeyPointer>& keyPointer() const { return keyPointer_; }

    // ---- countdown, hints and the saved game ----------------------------------------------------
    void ProcessTimer();
    // The hint button: a rewarded video, or the no-video notice for 3 s.
    void CheckHint();
    // The reward of a rewarded video: a hint 1 s later.
    void Instance_onRewardedVideoCallBack(const AdSdkPlacement& placement);
    // One hint: a random loose piece glides home.
    void ShowHint();
    // The tidy button: the loose pieces and groups laid out again, none covering another (not while
    // paused, after the game ended, or with a piece in hand).
    void TidyTable();
    void HideVideoObj();
    void Load();
    void Save();
    // Starts the puzzle over in place: scattered anew, hints and time refilled.
    void ResetPuzzle();
    // Starts the puzzle over through a reload of the scene 2 s later.
    void Restart();
    // Time left as the countdown label shows it: minutes, ":", seconds with two digits.
    static std::string FormatTimeLeft(float seconds);
    // The hint counter's text: the hints left, or nothing where they never run out (a count
    // below zero), as the scene builds it.
    static std::string HintCountText(int hintsLeft);
    // Shortest real time between two saves that follow changes of the puzzle.
    static constexpr double kSaveInterval = 2.0;

    // ---- background and camera -------------------------------------------------------------------
    void PrepareBackground(Drawable* _background = nullptr);
    void ShowBackground();
    void AlignCameraWithBackground(float _sizeTuner = 0.f);
    void AdjustBackground();

    // ---- audio switches and scene exits ---------------------------------------------------------
    void LoadAudioActivity();
    void SetMusicActive(bool _enabled);
    void SetSoundActive(bool _enabled);
    // Loads the running scene again.
    void LoadGameplay();
    // Leaves the scene for build index `_levelId`, 2 s of real time later.
    void LoadLevel(int _levelId);
    FrameRoutine LoadMenu(int id = 1);

    // ---- PuzzleHost (runtime generation) -------------------------------------------------------
    PuzzleController* HostedPuzzle() const override { return puzzle.get(); }
    Drawable* HostedBackground() const override { return background.get(); }
    void SetHostedPuzzle(PuzzleController* _puzzle) override;
    void SetHostedBackground(Drawable* _background) override;

    // ---- GestureClaimant -------------------------------------------------------------------------
    // A press on a loose piece of the game being played (not paused, not finished).
    bool ClaimPress(const GesturePress& press) override;
    // A second finger turns the held piece.
    bool KeepsExtraFingers() const override { return true; }

    // ---- state, for the scene's widgets and for tests -----------------------------------------
    bool gameFinished() const { return gameFinished_; }
    int remainingHints() const { return remainingHints_; }
    // Seconds left on the countdown now (negative once it ran out).
    float timeLeft() const;
    // Seconds of play in this game, over every session of it (the clock stands while paused).
    float elapsedSeconds() const { return elapsedSeconds_; }
    CameraController* cameraScript() const { return cameraScript_.get(); }
    // The screen (width, height in pixels) the game taken up was kept on; none for a fresh game,
    // or one kept before the screen was noted with it.
    std::optional<glm::ivec2> keptOnScreen() const {
        return puzzle && puzzle.get() == keptFor_.get() ? keptOnScreen_ : std::nullopt;
    }
    ColorRGBA backgroundColor() const { return backgroundColor_; }
    // Whether this controller waits for the reward of a rewarded video.
    bool waitingForReward() const;
    // The puzzle changed outside play (an undo): it is saved when due.
    void MarkChanged() { unsavedChanges_ = true; }
    // Whether the puzzle changed since the game was last saved.
    bool hasUnsavedChanges() const { return unsavedChanges_; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    // The countdown label's next second and the loss, the periodic save, the background's fade.
    void AddFrameDue(FrameDue& due) const override;

  private:
    void WinReaction();
    // Clears the puzzle's stored progress as a restart does (hints and time back to a fresh game's)
    // and flushes; no pending save is left.
    void ClearStoredGame();
    // The hint control (the hint label's parent) shows exactly while hints are left.
    void ShowHintControl();
    // Whether a full-screen advert covers the game now.
    bool AdvertCovering() const;
    // The time scale the pause and the advert call for.
    void ApplyClock();
    void HoldClockForAdvert(bool covered);
    void ResolveSelection();
    std::string SaveKey() const;
    void RemoveRewardListener();
    void ShowTimeLeft();
    // Save, then flush the store to disk; while a restart is under way only the flush.
    void SaveAndFlush();
    // The periodic save: when the puzzle changed, no piece is held and the last save is at least
    // kSaveInterval seconds of real time ago.
    void SaveChangesWhenDue();

    Ref<CameraController> cameraScript_;
    Ref<PuzzleController> handedOverPuzzle_;  // from runtime generation; wins over the catalogue
    Ref<Drawable> handedOverBackground_;
    float timerTime_ = 20.f;     // game-clock moment at which the time runs out
    float remainingTime_ = 0.f;  // time left as loaded
    float elapsedSeconds_ = 0.f;
    std::optional<glm::ivec2> keptOnScreen_;
    Ref<PuzzleController> keptFor_;  // the puzzle whose stored game it was
    bool gameFinished_ = false;
    int remainingHints_ = 0;
    ColorRGBA backgroundColor_{0.f, 0.f, 0.f, 0.f};
    long long shownSeconds_ = -1;  // whole seconds the countdown label shows (-1: not written yet)
    bool unsavedChanges_ = false;  // the puzzle changed after the last save
    double lastSaveRealTime_ = -kSaveInterval;
    // Restart cleared the stored game and the scene is about to reload: nothing may save over it.
    bool restartPending_ = false;
    bool won_ = false;            // the puzzle was assembled: nothing of it is stored any more
    bool paused_ = false;         // the player paused the game
    bool heldForAdvert_ = false;  // a full-screen advert holds the clock
    std::optional<KeyPointer> keyPointer_;
};

}  // namespace tessaro
