#pragma once
// RuntimeGeneration: lets the player regenerate the played puzzle with chosen rows and columns.
// GeneratePuzzle switches the game controller off, destroys its puzzle and background, has the
// generator cut a new puzzle from `image` (or from the address `pathToImage` when no image is
// set), waits until the puzzle exists, optionally clears its stored progress and makes its
// background picture, hands it to the game controller and switches the controller on again.
//
// The game controller is reached through PuzzleHost, which it implements: a puzzle handed over
// that way is the one its enable-time set-up plays, so the generated puzzle stays in play in a
// scene with a puzzle catalogue too.
//
// A front end whose object is inactive runs no routine: it cuts a picture in hand and hands the
// puzzle over within the call, and for an address it leaves the puzzle in play as it is and says
// so in the log. The game controller is never left switched off by it.
#include <memory>
#include <string>

#include "platform/Component.hpp"
#include "platform/FrameRoutine.hpp"
#include "platform/Ref.hpp"
#include "platform/Texture.hpp"

namespace tessaro {

class Label;
class PuzzleController;
class PuzzleGenerator_Runtime;

class RuntimeGeneration : public Component {
  public:
    // --- Scene data (defaults of a new component) ---
    std::shared_ptr<Texture> image;  // the picture to cut; when unset, pathToImage is loaded
    bool generateBackground = true;  // make the faded background picture from the cut image
    bool clearOldSaves = true;       // delete the new puzzle's stored progress before it is played
    std::string pathToImage;         // "http://", "https://" or "file://" address of the picture
    Ref<PuzzleGenerator_Runtime> puzzleGenerator;
    Ref<Component> gameController;  // the game controller: a component that is a PuzzleHost
    Ref<Label> rows;                // shows the chosen number of rows
    Ref<Label> cols;                // shows the chosen number of columns

    // Replaces the game's puzzle by a newly generated one. With an image in hand all of it,
    // the hand-over included, is done when the call returns. A second call while a download is
    // pending replaces the first one.
    void GeneratePuzzle();
    // Waits, a frame at a time, until the generator holds a puzzle, then hands it over.
    FrameRoutine StartPuzzleWhenReady();
    // The value of a slider, truncated toward zero; the generator clamps it when it generates.
    void SetRows(float _amount);
    void SetCols(float _amount);

  private:
    // Clears the new puzzle's stored progress when asked, makes its background, hands both to the
    // game controller and switches the controller on.
    void HandOver(PuzzleController& newPuzzle);

    int waitingRoutine_ = 0;   // the StartPuzzleWhenReady still waiting, 0 when none
    bool handedOver_ = false;  // the latest call's puzzle has been handed over
};

}  // namespace tessaro
