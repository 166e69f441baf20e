#pragma once
// GridLayout: lays its children out as a centred grid of equal cells, with as many columns as the
// element's width takes, again whenever the screen changes shape (the selection's cards: three
// across a phone held upright, five across a wide window).
#include "platform/Component.hpp"
#include "platform/Math.hpp"

namespace tessaro::scenes {

class GridLayout : public Component {
  public:
    Vec2 cellSize{240.f, 210.f};
    Vec2 spacing{16.f, 16.f};
    int maxColumns = 6;

  protected:
    void LateUpdate() override;

  private:
    float laidOutWidth_ = -1.f;
};

}  // namespace tessaro::scenes
