#pragma once
// Label: a text drawn in the element's rectangle with the world's FontRenderer (the built-in
// bitmap font when none is registered). The text is laid out at the screen's pixel size, so it
// stays sharp at every canvas scale; by default it wraps at the rectangle's width and lines that
// do not fit its height are cut with an ellipsis. With Overflow it may pass its rectangle but
// wraps and cuts at the screen's size, so no text runs off the screen. Each line is aligned on its
// own. Lines are drawn as glyphs from the UI's shared glyph atlas, so labels batch with each
// other and with the rest of the UI, and a changing text uploads no texture.
#include <memory>
#include <string>
#include <vector>

#include "platform/Texture.hpp"
#include "platform/ui/GlyphAtlas.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/TextLayout.hpp"

namespace tessaro {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Label : public Cloneable<Label, Graphic> {
  public:
    std::string text;
    int fontSize = 24;  // reference units
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    Label() { raycastTarget = false; }

    void DrawGraphic(DrawList& out, const UiDrawContext& context) override;

    // The layout of the last draw (lines as shown, in screen pixels).
    const TextLayoutResult& layout() const { return layout_; }

  private:
    struct CacheKey {
        std::string text;
        int pixelSize = 0;
        bool bold = false;
        float width = 0.f, height = 0.f;  // the layout box
        FontRenderer* fonts = nullptr;
        bool operator==(const CacheKey&) const = default;
    };
    CacheKey cacheKey_;
    bool cached_ = false;
    TextLayoutResult layout_;
    // Each shown line as glyphs from the shared glyph atlas (its size: as RenderText's texture
    // of the line would be); when a glyph cannot come from the atlas, lines are drawn from
    // textures of their own instead.
    struct GlyphLine {
        std::vector<GlyphQuad> glyphs;
        float width = 0.f, height = 0.f;
    };
    bool fromAtlas_ = false;
    std::vector<GlyphLine> glyphLines_;
    std::vector<std::shared_ptr<Texture>> lineTextures_;
};

}  // namespace tessaro
