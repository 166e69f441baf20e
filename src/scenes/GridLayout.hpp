#pragma once
// GridLayout: lays its children out as a centred grid of equal cells, again whenever the screen
// changes shape. The number of columns and a common scale of the cells are chosen together so that
// the cards come out as large as the element allows: five across a wide window, two or three
// across a phone held upright, and on a tall phone large enough to fill the screen's height
// rather than bunch at its top.
#include "platform/Component.hpp"
#include "platform/Math.hpp"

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

  protected:
    void LateUpdate() override;

  private:
    Vec2 laidOutArea_{-1.f, -1.f};
    int laidOutCount_ = -1;
};

}  // namespace tessaro::scenes
