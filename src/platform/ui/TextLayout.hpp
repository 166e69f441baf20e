#pragma once
// Breaks a text into lines that fit a box, measured with a FontRenderer. Lines break at '\n',
// then (when wrapping) before the word that would cross the width; a word wider than the box is
// broken between characters (whole UTF-8 sequences). When lines beyond the box's height are cut,
// the last shown line ends with an ellipsis ("…") that fits the width. Nothing is ever wider
// than the box while wrapping, nor taller while truncating.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Fonts.hpp"

namespace tessaro {

struct TextBox {
    float width = 0.f;   // pixels; 0 or less: unlimited
    float height = 0.f;  // pixels; 0 or less: unlimited
    bool wrap = true;
    bool truncate = true;
};

struct TextLayoutResult {
    std::vector<std::string> lines;
    float lineHeight = 0.f;  // pixels
    float width = 0.f;       // the widest line, pixels
    bool truncated = false;  // lines or characters were cut
    float height() const { return lineHeight * static_cast<float>(lines.size()); }
};

TextLayoutResult LayoutText(FontRenderer& fonts, std::string_view text, const TextStyle& style,
                            const TextBox& box);

// Number of code points of a UTF-8 text, and the byte length of the sequence that starts at `i`.
size_t Utf8Length(std::string_view text);
size_t Utf8SequenceLength(std::string_view text, size_t i);

}  // namespace tessaro
