#include "generation/KnobTemplate.hpp"

#include <algorithm>
#include <cmath>

namespace tessaro {

namespace {

// The outline in template pixels: x measured from the centre line, y up from the base row.
struct KnobShape {
    float headRadius;
    float headCentreY;
    float neckHalfWidth;   // at the neck's narrowest
    float shoulderWidth;   // extra half-width where the neck meets the side
    float shoulderHeight;  // how far up the widening reaches

    explicit KnobShape(float w, float h) {
        headRadius = std::min(0.43f * w, 0.45f * h);
        headCentreY = h - headRadius - 0.75f;
        neckHalfWidth = 0.5f * headRadius;
        shoulderWidth = 0.55f * neckHalfWidth;
        float headBottom = headCentreY - std::sqrt(headRadius * headRadius - neckHalfWidth * neckHalfWidth);
        shoulderHeight = std::max(1.f, 0.6f * headBottom);
    }

    bool Contains(float x, float y) const {
        if (y < 0.f) return false;
        float dy = y - headCentreY;
        if (x * x + dy * dy <= headRadius * headRadius) return true;
        if (y > headCentreY) return false;
        float half = neckHalfWidth;
        if (y < shoulderHeight) {
            // A quarter-circle-like flare: steep at the side, meeting the neck without a kink.
            float t = 1.f - y / shoulderHeight;
            half += shoulderWidth * t * t;
        }
        return std::fabs(x) <= half;
    }
};

}  // namespace

std::shared_ptr<Texture> MakeKnobTemplate(int width, int height) {
    width = std::max(width, 8);
    height = std::max(height, 8);
    auto texture = Texture::Create(width, height);
    texture->name = "KnobTemplate";
    texture->wrapMode = WrapMode::Clamp;

    const KnobShape shape(static_cast<float>(width), static_cast<float>(height));
    const float centreX = 0.5f * static_cast<float>(width);
    constexpr int kSamples = 16;
    constexpr float kStep = 1.f / kSamples;
    std::vector<Color32>& pixels = texture->mutableData();
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                float y = static_cast<float>(row) + (static_cast<float>(sy) + 0.5f) * kStep;
                for (int sx = 0; sx < kSamples; ++sx) {
                    float x = static_cast<float>(col) + (static_cast<float>(sx) + 0.5f) * kStep - centreX;
                    if (shape.Contains(x, y)) ++covered;
                }
            }
            auto alpha = static_cast<std::uint8_t>(std::lround(255.0 * covered / (kSamples * kSamples)));
            pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] = {
                255, 255, 255, alpha};
        }
    }
    texture->Apply();
    return texture;
}

}  // namespace tessaro
