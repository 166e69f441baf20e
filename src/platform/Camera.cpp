/*
 * Converts points between screen pixels, viewport fractions and world units. Screen and world
 * points are converted by way of the viewport, so the pixel scaling and the view size each stay in
 * one pair of methods. The pixel size is read from the World's screen on each call and not cached.
 */
#include "platform/Camera.hpp"

#include "platform/World.hpp"

namespace tessaro {

float Camera::aspect() const {
    if (aspectOverride > 0.f) return aspectOverride;
    const Screen& s = World::Get().screen;
    return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.f;
}

int Camera::pixelWidth() const {
    return World::Get().screen.width;
}
int Camera::pixelHeight() const {
    return World::Get().screen.height;
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    // A screen without width or height gives 0 instead of a division by zero.
    return {w > 0.f ? screen.x / w : 0.f, h > 0.f ? screen.y / h : 0.f, screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

// With orthographicSize 5 and aspect 2, halfW is 10, so a viewport x of 0.75 lands 0.5 * 10 = 5
// units right of the camera.
Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
    const Vec3 cam = transform().position();
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    return {cam.x + (v.x * 2.f - 1.f) * halfW, cam.y + (v.y * 2.f - 1.f) * halfH, cam.z + v.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 w) const {
    const Vec3 cam = transform().position();
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    // A zero half extent cannot be inverted, so the point is put at the centre, 0.5.
    return {halfW != 0.f ? ((w.x - cam.x) / halfW + 1.f) * 0.5f : 0.5f,
            halfH != 0.f ? ((w.y - cam.y) / halfH + 1.f) * 0.5f : 0.5f, w.z - cam.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Camera* Camera::Main() {
    if (!World::Exists()) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : World::Get().cameras()) {
        if (!c->isActiveAndEnabled() || c->sceneObject().staged()) continue;
        // A tagged camera wins even when an untagged one came earlier in the list.
        if (c->sceneObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

void Camera::OnEnable() {}
void Camera::OnDisable() {}

}  // namespace tessaro
