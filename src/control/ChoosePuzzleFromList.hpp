#pragma once
// ChoosePuzzleFromList: switches the game controller among puzzle templates listed in the scene.
// Each time it is enabled it switches to `activePuzzle` and turns itself off again; the scene's
// buttons call SwitchPuzzle with an index.
//
// A switch restarts the game controller (disable, switch, enable), whose set-up runs again. In a
// scene that also has a PuzzleHandler, that set-up plays the handler's choice instead.
//
// The switch hands the game controller a copy of the entry first and then the entry's templates
// themselves, which it plays; a copy that ends up played by nothing is removed at the end of the
// frame rather than left behind, inactive, at every switch.
#include <vector>

#include "platform/Component.hpp"
#include "platform/Drawable.hpp"
#include "platform/Math.hpp"
#include "platform/Ref.hpp"

namespace tessaro {

class GameController;
class PuzzleController;

class ChoosePuzzleFromList : public Component {
  public:
    // One entry of the list: a puzzle template and its background template (may be unset).
    struct Puzzles {
        Ref<PuzzleController> puzzle;
        Ref<Drawable> background;
    };

    // When unset, the game controller on this object.
    Ref<GameController> gameController;
    int activePuzzle = 0;
    // Where copies of the puzzles are placed.
    Vec3 puzzlePosition{0.f};
    std::vector<Puzzles> puzzles;

    // For the scene's buttons. An index outside the list keeps the previous entry (with a warning).
    void SwitchPuzzle(int _id);

  protected:
    void OnEnable() override;
};

}  // namespace tessaro
