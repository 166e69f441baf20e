#pragma once
// Value types of the engine: vectors, quaternions, colours, rectangles and boxes.
// GLM_FORCE_CTOR_INIT is set for every target, so GLM values start at zero / identity.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tessaro {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // glm::quat(w, x, y, z) constructs; memory order is x, y, z, w
using Mat4 = glm::mat4;

// Equality threshold of vectors and colours: 0.00001 squared, in single precision.
inline constexpr float kEqualitySqrThreshold = 9.99999944e-11f;
inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kDeg2Rad = 0.0174532924f;

// Vectors are equal when the squared length of their difference is below the threshold.
bool Equal(Vec2 a, Vec2 b);
bool Equal(Vec3 a, Vec3 b);
bool Equal(Vec4 a, Vec4 b);

float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to 0..1
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
// Frame-rate independent critically damped step toward target (no speed limit).
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

// Quaternion built from raw components and normalised (identity when all are zero).
Quat QuatFromRaw(float x, float y, float z, float w);
Quat Normalized(Quat q);
// Rotation by `degrees` about `axis` (normalised here).
Quat AngleAxis(float degrees, Vec3 axis);
// Euler angles in degrees, applied z first, then x, then y (the usual 2D-engine order).
Quat QuatFromEuler(Vec3 degrees);
Quat QuatFromEuler(float x, float y, float z);
// Each angle in 0 up to 360.
Vec3 EulerDegrees(Quat q);
// Angle in degrees between two rotations.
float AngleBetween(Quat a, Quat b);
// True when the rotations are the same up to float noise.
bool Equal(Quat a, Quat b);

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color32&, const Color32&) = default;
};

struct ColorRGBA {
    float r = 0.f, g = 0.f, b = 0.f, a = 0.f;

    constexpr ColorRGBA() = default;
    constexpr ColorRGBA(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    explicit ColorRGBA(Color32 c);

    static constexpr ColorRGBA White() { return {1.f, 1.f, 1.f, 1.f}; }
    static constexpr ColorRGBA Black() { return {0.f, 0.f, 0.f, 1.f}; }
    static constexpr ColorRGBA Clear() { return {0.f, 0.f, 0.f, 0.f}; }
    static constexpr ColorRGBA Red() { return {1.f, 0.f, 0.f, 1.f}; }
    static constexpr ColorRGBA Green() { return {0.f, 1.f, 0.f, 1.f}; }
    static constexpr ColorRGBA Blue() { return {0.f, 0.f, 1.f, 1.f}; }
    static constexpr ColorRGBA Yellow() { return {1.f, 0.92156863f, 0.015686275f, 1.f}; }
    static constexpr ColorRGBA Gray() { return {0.5f, 0.5f, 0.5f, 1.f}; }

    // 8-bit form: each channel clamped to 0..1 and rounded to the nearest of 0..255.
    Color32 ToColor32() const;
    Vec4 ToVec4() const { return {r, g, b, a}; }
    float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }

    // Channels compared as a sum of squared differences below the equality threshold.
    friend bool operator==(const ColorRGBA& x, const ColorRGBA& y);
    friend ColorRGBA operator*(const ColorRGBA& x, const ColorRGBA& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend ColorRGBA operator*(const ColorRGBA& x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend ColorRGBA operator+(const ColorRGBA& x, const ColorRGBA& y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend ColorRGBA operator-(const ColorRGBA& x, const ColorRGBA& y) {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
};

ColorRGBA LerpColor(const ColorRGBA& a, const ColorRGBA& b, float t);  // t clamped

struct RectF {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Inclusive of the lower edges, exclusive of the upper ones.
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(const RectF&, const RectF&) = default;
};

// Axis-aligned box given by centre and extents (half sizes).
struct Box3 {
    Vec3 center{0.f};
    Vec3 extents{0.f};

    Box3() = default;
    Box3(Vec3 center_, Vec3 size) : center(center_), extents(size * 0.5f) {}

    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.f; }
    void SetMinMax(Vec3 mn, Vec3 mx);
    // Grows the box to enclose a point or another box.
    void Encapsulate(Vec3 point);
    void Encapsulate(const Box3& other);
    // Overlapping or touching on all three axes.
    bool Intersects(const Box3& other) const;
    // Inside or on the surface.
    bool Contains(Vec3 point) const;
};

}  // namespace tessaro
