#pragma once
// OutlineDrawable: a ring with rounded corners drawn around a box of the world, of a fixed width
// on the screen whatever the zoom: a bright line on a dark rim, so that it shows on light and
// dark pictures alike. It marks something in the world (the piece a keyboard cursor is on).
#include "platform/Drawable.hpp"

namespace tessaro {

class OutlineDrawable : public Cloneable<OutlineDrawable, Drawable> {
  public:
    // The box ringed, in world units (x and y; z places it among the other drawables).
    Box3 box;
    // The ring lies this many pixels outside the box.
    float paddingPixels = 6.f;
    // Width of the bright line and of the dark rim on either side of it, in pixels.
    float lineWidthPixels = 4.f;
    float rimWidthPixels = 2.f;
    float cornerRadiusPixels = 10.f;
    ColorRGBA lineColor{1.f, 0.85f, 0.2f, 1.f};
    ColorRGBA rimColor{0.f, 0.f, 0.f, 0.6f};

    Box3 bounds() const override { return box; }
    void Draw(DrawList& out, const Camera& camera) const override;
};

}  // namespace tessaro
