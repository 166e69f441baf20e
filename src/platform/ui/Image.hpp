#pragma once
// Image: a sprite (or a plain colour when it has none) drawn into the element's rectangle,
// optionally filled only in part (a progress bar): with type Filled, the first `fillAmount` of the
// rectangle (0..1, clamped when drawn) is shown, from the left or the bottom (fillOrigin Start) or
// from the right or the top (End).
#include <memory>

#include "platform/Drawable.hpp"
#include "platform/ui/Graphic.hpp"

namespace tessaro {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };
enum class FillOrigin { Start, End };

class Image : public Cloneable<Image, Graphic> {
  public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Start;
    float fillAmount = 1.f;
    // Keeps the sprite's proportions inside the rectangle (centred).
    bool preserveAspect = false;
    // Fills the whole rectangle with the sprite at its own proportions, cutting off (centred) what
    // overflows, as a backdrop does; never stretches. A Simple image only; preserveAspect wins.
    bool coverAspect = false;

    // Sizes the element to the sprite's own size, one reference unit per sprite pixel.
    void SetNativeSize();

    void DrawGraphic(DrawList& out, const UiDrawContext& context) override;
    // The rectangle actually covered (after preserveAspect and the fill), in screen pixels.
    RectF VisibleRect(const RectF& rect) const;
};

}  // namespace tessaro
