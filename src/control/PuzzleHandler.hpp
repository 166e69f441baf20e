#pragma once
// PuzzleHandler: the gameplay scene's catalogue of puzzles. Four parallel lists give, per puzzle
// index, the puzzle, its time limit, its background picture and the background's transparency.
// When created it reads the puzzle chosen on the selection screen ("SelectedLevel") and hands the
// game controller that puzzle's time limit, background and transparency (SetLevel); the game
// controller takes the puzzle itself when it is enabled. It must be created before the game
// controller is enabled for the background to arrive.
//
// A stored selection outside the list falls back to puzzle 0 with a warning. A parallel list that
// is shorter than the puzzle list leaves the game controller's own value for the missing entries.
#include <vector>

#include "platform/Component.hpp"
#include "platform/Drawable.hpp"
#include "platform/Ref.hpp"

namespace tessaro {

class GameController;
class PuzzleController;

class PuzzleHandler : public Component {
  public:
    Ref<GameController> gc;
    // The chosen puzzle's index; read from "SelectedLevel" when the handler is created.
    int selectedPuzzle = 0;
    std::vector<Ref<PuzzleController>> puzzlesObj;
    std::vector<float> puzzleTimer;              // seconds, 0 for none
    std::vector<Ref<Drawable>> puzzleRenderers;  // background pictures
    std::vector<float> puzzleTransparencies;     // background alpha, below 1 to make it translucent

    // Hands the game controller the time limit, background and transparency of `selectedPuzzle`.
    void SetLevel();

    int puzzleCount() const { return static_cast<int>(puzzlesObj.size()); }
    bool ValidIndex(int index) const { return index >= 0 && index < puzzleCount(); }

  protected:
    void Awake() override;
};

}  // namespace tessaro
