#pragma once
// The knob template: a small RGBA image of one jigsaw knob pointing up, drawn by code. Its bottom
// row is where the knob joins the piece; its alpha is the knob's shape, with soft (antialiased)
// edges; its colour is white. The generator lays it along every inner side of a piece, as a knob
// on one piece and as the matching socket on the other.
//
// The shape is the classic one: a round head on a narrower neck, the neck widening into the side
// with rounded shoulders so that the piece outline has no sharp inner corner. At the default size
// (64 x 60) and the generator's default cell of 200 units the head spans about a quarter of a
// side and the knob sticks out by 30 % of it.
#include <memory>

#include "platform/Texture.hpp"

namespace tessaro {

inline constexpr int kKnobTemplateWidth = 64;
inline constexpr int kKnobTemplateHeight = 60;

// Renders the knob at the given size (both at least 8 pixels), scaled to fit it. Each pixel's
// alpha is its covered fraction, measured on a 16 x 16 grid of samples.
std::shared_ptr<Texture> MakeKnobTemplate(int width = kKnobTemplateWidth, int height = kKnobTemplateHeight);

}  // namespace tessaro
