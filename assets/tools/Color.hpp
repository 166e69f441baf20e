#pragma once
// Colour helpers for painting: hue wheels, gradients, and small shifts that keep neighbours apart.

#include <cmath>
#include <initializer_list>

#include "Image.hpp"

namespace tessaro::assetgen {

inline vec3 Rgb(int hex) {
    return vec3(static_cast<float>((hex >> 16) & 0xFF), static_cast<float>((hex >> 8) & 0xFF),
                static_cast<float>(hex & 0xFF)) /
           255.0f;
}

// Hue in turns (0..1 wraps), saturation and value in 0..1.
inline vec3 Hsv(float h, float s, float v) {
    h = h - std::floor(h);
    const vec3 k = glm::abs(glm::fract(vec3(h) + vec3(1.0f, 2.0f / 3.0f, 1.0f / 3.0f)) * 6.0f - vec3(3.0f));
    return v * glm::mix(vec3(1.0f), glm::clamp(k - vec3(1.0f), 0.0f, 1.0f), s);
}

struct GradientStop {
    float at;
    vec3 color;
};

// Piecewise linear between stops sorted by position; clamped outside them.
inline vec3 Gradient(std::initializer_list<GradientStop> stops, float t) {
    const GradientStop* prev = stops.begin();
    if (t <= prev->at) return prev->color;
    for (const GradientStop* s = stops.begin() + 1; s != stops.end(); ++s) {
        if (t <= s->at) {
            const float u = (t - prev->at) / (s->at - prev->at);
            return glm::mix(prev->color, s->color, u);
        }
        prev = s;
    }
    return prev->color;
}

inline float Luma(vec3 c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

inline float SmoothStep(float e0, float e1, float x) {
    const float t = glm::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace tessaro::assetgen
