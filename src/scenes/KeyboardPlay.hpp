#pragma once
// KeyboardPlay: the whole game with the keys alone, for players without a pointer.
//
// A cursor, a ring around a loose piece or group, goes from one to another; the piece under it is
// picked up, moved and dropped through the game's own road (the game controller's key pointer,
// which the puzzle handles as it handles a mouse), so a drop near home glides home, joins join, and
// the move is saved and can be taken back like any other.
//
//   Tab, Shift+Tab        the cursor to the next or previous piece, in reading order
//   arrows                the cursor to the nearest piece that way; with a piece in hand, the
//                         piece a quarter of its size that way (Shift: a whole piece); held
//                         down, it goes on by itself
//   Space, Enter          pick up the piece under the cursor; drop the piece in hand
//   Q, E                  turn it (in puzzles whose pieces turn; the piece turner does it)
//   + and -               zoom (the camera's own keys; here too while a piece is in hand)
//   Ctrl+arrows           pan (the camera's own keys)
// The camera follows the cursor and the piece in hand. The cursor shows from the first of these
// keys and hides when a pointer is pressed.
#include <vector>

#include "control/GameController.hpp"
#include "platform/Component.hpp"
#include "platform/OutlineDrawable.hpp"
#include "platform/Ref.hpp"

namespace tessaro::scenes {

class PieceTurner;
class TrayView;

class KeyboardPlay : public Component {
  public:
    Ref<GameController> game;
    Ref<PieceTurner> turner;  // turns what the cursor is on (Q and E)
    Ref<TrayView> tray;       // the view keeps the cursor clear of its strip
    // A panel over the table that takes the keys while it shows (the creation panel's text field).
    Ref<SceneObject> coveredBy;
    // A step of the piece in hand, as a share of a piece's size; with Shift.
    float stepShare = 0.25f;
    float fastStepShare = 1.f;
    // An arrow held down this long moves on by itself, this many steps a second.
    float repeatDelay = 0.35f;
    float repeatRate = 12.f;
    // The camera keeps the cursor this many pixels clear of the screen's edges (and its buttons).
    float viewMarginPixels = 120.f;
    ColorRGBA cursorColor{1.f, 0.85f, 0.2f, 1.f};
    ColorRGBA inHandColor{1.f, 1.f, 1.f, 1.f};

    // The piece the cursor is on (for a group, one of its members); -1 when it shows none.
    int cursorPiece() const { return shown_ ? cursor_ : -1; }
    bool cursorShown() const { return shown_ && cursor_ >= 0; }
    // Whether the keys hold a piece.
    bool holding() const { return holding_; }
    const OutlineDrawable* ring() const { return ring_.get(); }
    // The length of one step of the piece in hand in `p`, world units (with Shift: `fast`).
    float StepLength(const PuzzleController& p, bool fast) const;

  protected:
    void Start() override;
    void Update() override;
    // A pick's outcome on the next frame; a held arrow's next step.
    void AddFrameDue(FrameDue& due) const override;

  private:
    // A loose piece or a group: what the cursor goes between.
    struct Unit {
        int piece;  // the piece, or the group's first member
        Box3 box;   // world bounds of the piece or of all the group's members
    };
    std::vector<Unit> Units(const PuzzleController& p) const;
    int UnitOf(const std::vector<Unit>& units, const PuzzleController& p, int piece) const;
    int NearestUnit(const std::vector<Unit>& units, Vec2 to) const;
    void Navigate(const PuzzleController& p);
    void Pick(GameController& g, PuzzleController& p);
    void MoveHeld(GameController& g, PuzzleController& p);
    void SetCursor(int piece);
    void ShowRing(const PuzzleController* p);
    void KeepInView(const GameController& g, const Box3& box) const;

    Ref<OutlineDrawable> ring_;
    int cursor_ = -1;
    Vec2 cursorAt_{0.f};  // where the cursor's piece lay when last seen
    bool shown_ = false;
    bool holding_ = false;
    bool picking_ = false;  // a pick was asked for; the next frame tells whether it took
    Vec3 pointer_{0.f};     // the key pointer while a piece is in hand, world units
    float repeatIn_ = 0.f;  // seconds until the next step of a held arrow
};

}  // namespace tessaro::scenes
