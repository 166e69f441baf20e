#pragma once

// Components that look after the table and play it.
//
// TableFitter: once a puzzle is laid out, widens the camera so that the picture and the areas
// beside it where pieces are scattered are on screen, and makes that the camera controller's home
// view. It refits when the played puzzle changes or the screen's shape does. Once the puzzle is
// won it shows the finished picture as large as the screen allows: above the win panel while
// that shows, on the whole screen below the top bar when it is folded away.
//
// AutoPlayer: solves the puzzle visibly, piece by piece, through the same input a player gives:
// it presses the mouse on a loose piece where it is drawn, drags it to its place and lets go
// (where pieces turn, it first taps the piece and turns it upright with the rotate control, which
// turns the piece last held). It waits for the table to be still before it picks, and lets go
// only over the place. A full-screen advert between games it closes with the advert's close
// button. With `loopCatalogue` it goes on to the next catalogue puzzle after each
// win.
#include <vector>

#include "control/GameController.hpp"
#include "platform/Component.hpp"
#include "scenes/TrayView.hpp"

namespace tessaro::scenes {

class PieceTurner;
class WinView;

class TableFitter : public Component {
  public:
    Ref<GameController> game;
    float margin = 1.06f;
    // The win: the panel's box (the picture goes above it) and the top bar's height in canvas units
    // of the screen's height share (the picture stays below it).
    Ref<WinView> winView;
    Ref<SceneObject> winBox;
    float topBarShare = 0.12f;
    // The tray, whose strip the table's view keeps clear of.
    Ref<TrayView> tray;
    // The play screen's widgets over the table: once the view of a fresh layout has settled, the
    // pieces it put under one of those shown (or under one of `laterWidgets`, which show later in
    // a game) move to free room in sight. A game taken up on a screen of another shape than it was
    // kept on has its pieces out of sight brought into view then too.
    std::vector<Ref<SceneObject>> widgets;
    std::vector<Ref<SceneObject>> laterWidgets;
    // What the view shows of the table (less the tray's strip) and the widgets over it, in world units.
    PuzzleController::TableRoom Room() const;
    void Refit();
    // True once the current puzzle's table is on screen.
    bool fitted() const;

  protected:
    void LateUpdate() override;

  private:
    enum class View { Table, WonWithPanel, WonFolded };
    View WantedView() const;
    Vec2 Reserve() const;
    bool AtFittedView() const;
    void FitPicture(Camera& cam, const PuzzleController& p, bool panelShown);

    Ref<PuzzleController> fitted_;
    int fittedWidth_ = 0, fittedHeight_ = 0;
    View fittedView_ = View::Table;
    int fittedLayout_ = 0;
    Vec2 fittedReserve_{0.f};
    bool clearPending_ = false;  // a fresh layout waits for the view to settle
    bool reachPending_ = false;  // so does a game taken up
};

class AutoPlayer : public Component {
  public:
    Ref<GameController> game;
    Ref<PieceTurner> turner;
    int dragFrames = 18;  // frames of one drag
    int pauseFrames = 4;  // frames between drags
    bool loopCatalogue = false;
    int maxPieces = 0;  // stop after this many drags; 0: go on until the puzzle is solved

    int piecesPlaced() const { return placed_; }

  protected:
    void LateUpdate() override;
    // Every frame while it has pieces to move (or the next puzzle to go to).
    void AddFrameDue(FrameDue& due) const override;

  private:
    // Tap: a press and release where the piece lies, which makes it the one the rotate control
    // turns; the next choice is the same piece, turned upright and then dragged.
    enum class Phase { Choose, Tap, Press, Drag, Release, Wait };
    bool Choose(GameController& g, PuzzleController& p);
    Vec2 ScreenOf(Vec3 world) const;
    Vec3 TargetPointer(PuzzleController& p, int id) const;
    bool HeldIsHome(PuzzleController& p) const;
    bool TableIsStill(PuzzleController& p);
    bool CloseAdvert();
    // Lets go of the button. Lettings-go on pieces are the game's and never clicks of the table;
    // only a press the table took counts toward its double click, and `MayLetGo` keeps two of
    // those further apart than the camera's double-click delay.
    void LetGo(Vec2 at);
    bool MayLetGo() const;

    Phase phase_ = Phase::Choose;
    int frame_ = 0;
    int piece_ = -1;
    Vec3 fromWorld_{0.f}, toWorld_{0.f};  // the drag, in world space: the camera may move under it
    int placed_ = 0;
    int skip_ = 0;  // candidates tried without a pick since the last success
    int lastChosen_ = -1;
    int sameChoices_ = 0;  // times in a row the same piece was chosen
    int tapped_ = -1;      // the piece just tapped, to be turned and dragged next
    int taps_ = 0;         // taps on the current piece without it becoming the turned one
    float lastLetGo_ = -1e9f;
    int advertFrames_ = 0;             // frames an interstitial has been up
    std::vector<Vec3> stillSnapshot_;  // where the loose pieces lay when last looked at
    float wonAt_ = -1.f;
};

}  // namespace tessaro::scenes
