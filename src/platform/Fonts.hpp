#pragma once
// Text to pixels, for the UI's labels. The SDL backend provides SDL_ttf with the DejaVu font;
// headless worlds get a plain block renderer with the same metrics contract.
#include <memory>
#include <string_view>

#include "platform/Math.hpp"
#include "platform/Texture.hpp"
#include "platform/World.hpp"

namespace tessaro {

struct TextStyle {
    int pixelSize = 24;
    bool bold = false;
};

class FontRenderer : public EngineService {
  public:
    // White text on transparent pixels; lines break at '\n' and, when wrapWidth > 0, at that width
    // in pixels. An empty text gives a 1 × 1 transparent texture.
    virtual std::shared_ptr<Texture> RenderText(std::string_view utf8, const TextStyle& style,
                                                int wrapWidth) = 0;
    // Size in pixels that RenderText would produce.
    virtual Vec2 MeasureText(std::string_view utf8, const TextStyle& style, int wrapWidth) = 0;
    // False when the renderer cannot draw text at all (its font would not open); the UI then
    // uses the built-in bitmap font.
    virtual bool available() { return true; }
};

}  // namespace tessaro
