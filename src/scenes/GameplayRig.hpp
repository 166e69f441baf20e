#pragma once
// The parts the gameplay scene and the creation scene share: the camera with its controller, the
// game controller with its sounds and music, the play screen's widgets and panels, the rotate
// buttons, the player's records and the autoplayer.
#include "control/GameController.hpp"
#include "platform/World.hpp"

namespace tessaro::scenes {

class KeyboardPlay;
class PictureView;
class PieceTurner;
class PlayerRecords;
class TrayView;
class WinView;

struct GameplayRig {
    Camera* camera = nullptr;
    GameController* game = nullptr;
    SceneObject* canvas = nullptr;
    PieceTurner* turner = nullptr;
    PlayerRecords* records = nullptr;
    SceneObject* rotateButtons = nullptr;  // shown for puzzles that turn
    WinView* winView = nullptr;
    PictureView* pictureView = nullptr;
    TrayView* tray = nullptr;
    KeyboardPlay* keyboard = nullptr;
};

struct RigOptions {
    bool rotation = false;  // the puzzle's pieces turn: show the rotate buttons
    bool hints = true;
    int hintLimit = -1;  // shown on the hint button's badge; negative: no count shown; 0: no hint button
    std::string puzzleTitle;
    std::shared_ptr<Sprite> picture;  // the whole picture, for its preview; none: no preview
};

// Builds the rig; the game controller is created disabled when `startDisabled` (the creation scene
// enables it once it has a puzzle).
GameplayRig BuildGameplayRig(World& world, const RigOptions& options, bool startDisabled = false);

// Lays a generated puzzle out for play: scatter areas sized to the picture, beside it on a wide
// screen and above and below it on a tall one.
void ConfigurePuzzleForPlay(PuzzleController& puzzle, bool rotation, bool invertedRules, bool tallScreen);

}  // namespace tessaro::scenes
