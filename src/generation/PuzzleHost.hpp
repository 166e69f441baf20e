#pragma once
// PuzzleHost: what runtime generation needs of the component that plays the puzzle (the game
// controller), without generation depending on game control. The game controller derives from
// it; RuntimeGeneration finds it on the component it is given.
//
// Contract: a puzzle handed over with SetHostedPuzzle is the one the host plays from its next
// enable-time set-up on, in place of the one the scene's catalogue would pick; the same holds for
// the background given with SetHostedBackground. The host is switched off and on through its
// Component's enabled flag.
namespace tessaro {

class Drawable;
class PuzzleController;

class PuzzleHost {
  public:
    virtual ~PuzzleHost() = default;
    // The played puzzle and its background picture; nullptr when there is none.
    virtual PuzzleController* HostedPuzzle() const = 0;
    virtual Drawable* HostedBackground() const = 0;
    virtual void SetHostedPuzzle(PuzzleController* puzzle) = 0;
    virtual void SetHostedBackground(Drawable* background) = 0;

  protected:
    PuzzleHost() = default;
    PuzzleHost(const PuzzleHost&) = default;
    PuzzleHost& operator=(const PuzzleHost&) = default;
};

}  // namespace tessaro
