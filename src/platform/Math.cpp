/*
 * Implements the arithmetic behind the engine's value types: tolerant comparison, interpolation,
 * damped motion, rotations, colour conversion and boxes. The functions keep no state between
 * calls; SmoothDamp carries its motion in the caller's velocity, which must be passed back each
 * step. Rotation code leans on Normalized, which turns unusable input into identity, and
 * QuatFromEuler and EulerDegrees form a pair that must agree on the turn order.
 */
#include "platform/Math.hpp"

#include <algorithm>
#include <cmath>

namespace tessaro {

bool Equal(Vec2 a, Vec2 b) {
    Vec2 d = a - b;
    return glm::dot(d, d) < kEqualitySqrThreshold;
}
bool Equal(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    return glm::dot(d, d) < kEqualitySqrThreshold;
}
bool Equal(Vec4 a, Vec4 b) {
    Vec4 d = a - b;
    return glm::dot(d, d) < kEqualitySqrThreshold;
}

float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
// Also works for a falling range: from 10 to 0, v = 2.5 gives -7.5 / -10 = 0.75. An empty range
// gives 0 instead of dividing by zero.
float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.f;
}
float MoveTowards(float current, float target, float maxDelta) {
    // Testing the remaining distance first keeps the step from passing the target. A negative
    // maxDelta moves away from it.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

namespace {

// One step of a critically damped spring from `current` toward `target`, for a float or a vector:
// exp(-omega * dt) by a polynomial that is close enough for a frame's step. The callers stop it at
// the target where it would pass it.
template <typename V>
V DampedStep(V current, V target, V& velocity, float smoothTime, float deltaTime) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    // With smoothTime 0.1 and deltaTime 0.05, x is 1 and e is 1 / 2.715 = 0.368. From rest at 0
    // toward 10, d and k are both -10, so the step ends at 10 - 20 * 0.368 = 2.63.
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    V d = current - target;
    V k = (velocity + omega * d) * deltaTime;
    velocity = (velocity - omega * k) * e;
    return target + (d + k) * e;
}

}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    float out = DampedStep(current, target, velocity, smoothTime, deltaTime);
    // True when a rising value has passed the target or a falling one has reached or passed it;
    // zeroing the velocity stops it from swinging on next step.
    if ((target - current > 0.f) == (out > target)) {
        out = target;
        velocity = 0.f;
    }
    return out;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime) {
    Vec3 out = DampedStep(current, target, velocity, smoothTime, deltaTime);
    // A positive dot product means the step went beyond the target along the line of approach;
    // sideways drift alone does not count.
    if (glm::dot(target - current, out - target) > 0.f) {
        out = target;
        velocity = Vec3(0.f);
    }
    return out;
}

Quat QuatFromRaw(float x, float y, float z, float w) {
    Quat q(w, x, y, z);
    return Normalized(q);
}

Quat Normalized(Quat q) {
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Catches a NaN length as well as an infinite one, so a broken quaternion does not spread NaN.
    if (len < 1e-12f || !std::isfinite(len)) return Quat(1.f, 0.f, 0.f, 0.f);
    return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

Quat AngleAxis(float degrees, Vec3 axis) {
    float len = glm::length(axis);
    if (len < 1e-12f) return Quat(1.f, 0.f, 0.f, 0.f);
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat QuatFromEuler(float x, float y, float z) {
    Quat qx = glm::angleAxis(x * kDeg2Rad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(y * kDeg2Rad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(z * kDeg2Rad, Vec3(0, 0, 1));
    // The rightmost factor acts first. EulerDegrees inverts exactly this product, so the two must
    // change together.
    return Normalized(qy * qx * qz);
}
Quat QuatFromEuler(Vec3 d) {
    return QuatFromEuler(d.x, d.y, d.z);
}

namespace {
float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.f);
    if (r < 0.f) r += 360.f;
    // A tiny negative angle such as -1e-6 rounds to exactly 360 when 360 is added; this brings it
    // back to 0.
    if (r >= 360.f) r -= 360.f;
    return r;
}
}  // namespace

Vec3 EulerDegrees(Quat q) {
    q = Normalized(q);
    // Inverse of R = Ry * Rx * Rz.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    float sinX = 2.f * (w * x - y * z);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    sinX = std::clamp(sinX, -1.f, 1.f);
    float ex, ey, ez;
    // Reached from about 89.74 degrees of x; there both arguments of the usual atan2 calls shrink
    // toward zero and lose their precision.
    if (std::fabs(sinX) > 0.99999f) {
        // Gimbal lock: fold the z turn into y.
        ex = std::asin(sinX);
        ey = std::atan2(-2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z));
        ez = 0.f;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.f * (x * z + w * y), 1.f - 2.f * (x * x + y * y));
        ez = std::atan2(2.f * (x * y + w * z), 1.f - 2.f * (x * x + z * z));
    }
    return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

float AngleBetween(Quat a, Quat b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(glm::dot(Normalized(a), Normalized(b)));
    d = std::min(d, 1.f);
    // The cut-off reports angles below roughly 0.16 degrees as 0, where acos is dominated by
    // rounding noise.
    return d > 0.999999f ? 0.f : 2.f * std::acos(d) * kRad2Deg;
}

bool Equal(Quat a, Quat b) {
    // Inputs are not normalised here and should be unit length: a zero quaternion does not even
    // equal itself.
    return std::fabs(glm::dot(a, b)) > 1.f - 1e-6f;
}

ColorRGBA::ColorRGBA(Color32 c)
    : r(static_cast<float>(c.r) / 255.f),
      g(static_cast<float>(c.g) / 255.f),
      b(static_cast<float>(c.b) / 255.f),
      a(static_cast<float>(c.a) / 255.f) {}

namespace {
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.f));
}
}  // namespace

Color32 ColorRGBA::ToColor32() const {
    return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
}

bool operator==(const ColorRGBA& x, const ColorRGBA& y) {
    float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
    return dr * dr + dg * dg + db * db + da * da < kEqualitySqrThreshold;
}

ColorRGBA LerpColor(const ColorRGBA& a, const ColorRGBA& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Expects mn <= mx on each axis; swapped corners give negative extents.
void Box3::SetMinMax(Vec3 mn, Vec3 mx) {
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
}

// The present box always counts, so a default-constructed one keeps the origin inside the result.
void Box3::Encapsulate(Vec3 p) {
    SetMinMax(glm::min(min(), p), glm::max(max(), p));
}

void Box3::Encapsulate(const Box3& o) {
    Encapsulate(o.center - o.extents);
    Encapsulate(o.center + o.extents);
}

bool Box3::Intersects(const Box3& o) const {
    Vec3 amin = min(), amax = max(), bmin = o.min(), bmax = o.max();
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
           amax.z >= bmin.z;
}

bool Box3::Contains(Vec3 p) const {
    Vec3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

}  // namespace tessaro
