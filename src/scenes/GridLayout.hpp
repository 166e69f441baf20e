#pragma once
// GridLayout: lays its children out as a centred grid of equal cells, again whenever the screen
// changes shape. The number of columns and a common scale of the cells are chosen together so that
// the cards come out as large as the element allows: five across a wide window, two or three
// across a phone held upright, and on a tall phone large enough to fill the screen's height
// rather than bunch at its top.
//
// When the cells run past the foot of the element (more cards than a small window or a phone held
// sideways shows) the grid scrolls: a drag up or down that starts on it (a finger's or the mouse's),
// the wheel, and the up and down arrow keys. A press that travelled further than a tap is a drag,
// not a tap on the card under it (see PressWasDrag).
#include "platform/Component.hpp"
#include "platform/Math.hpp"
#include "platform/Ref.hpp"

namespace tessaro::scenes {

// The arrangement of `count` cells of `cell` (with `spacing` between them) in `area`.
struct GridFit {
    int columns = 1;
    int rows = 1;
    float scale = 1.f;
};

// The columns (at most `maxColumns`) whose cells, scaled alike, can be largest inside `area`, the
// scale capped at `maxScale`. Cells never shrink below their own size: when the whole grid cannot
// fit at that size it keeps the columns the width takes and runs past the foot of the area.
GridFit FitGrid(Vec2 area, Vec2 cell, Vec2 spacing, int count, int maxColumns, float maxScale);

class GridLayout : public Component {
  public:
    Vec2 cellSize{240.f, 210.f};
    Vec2 spacing{16.f, 16.f};
    int maxColumns = 6;
    float maxScale = 1.6f;
    // A strip along the element's foot left clear (the advertising banner), in density-independent
    // points: it takes more of a high-density phone's pixels.
    float footClearancePoints = 0.f;
    // While this object shows (a panel over the grid), the grid takes no scrolling input.
    Ref<SceneObject> inputBlocker;

    // How far the grid is scrolled, in canvas units from the top, and the most it can be.
    float scroll() const { return scroll_; }
    float maxScroll() const { return maxScroll_; }
    void ScrollTo(float offset);  // clamped to 0..maxScroll
    float rowStep() const { return rowStep_; }
    // Whether the press under way (or just let go) travelled as a drag: its release is no tap.
    bool PressWasDrag() const;

  protected:
    void Update() override;
    void LateUpdate() override;

  private:
    void Layout();
    Vec2 PointerPosition() const;
    float SlopPixels() const;

    Vec2 laidOutArea_{-1.f, -1.f};
    int laidOutCount_ = -1;
    float laidOutScroll_ = 0.f;
    float scroll_ = 0.f;
    float maxScroll_ = 0.f;
    float rowStep_ = 0.f;
    bool pressed_ = false;  // a press that began on the grid is under way
    bool dragging_ = false;
    Vec2 pressAt_{0.f};
    float scrollAtPress_ = 0.f;
};

}  // namespace tessaro::scenes
