#pragma once
// Camera: an orthographic view along +z (the camera stands at a smaller z than what it shows).
// Screen points are pixels with the origin at the bottom-left; viewport points are 0..1.
// The screen position's z (and the returned world z) is the distance in front of the camera.
#include "platform/Component.hpp"
#include "platform/Math.hpp"

namespace tessaro {

class Camera : public Cloneable<Camera> {
  public:
    bool orthographic = true;
    float orthographicSize = 5.f;  // half the view height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    ColorRGBA backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 1.f};
    // Width / height; a value of 0 or less follows the screen.
    float aspectOverride = 0.f;

    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;

    // The enabled camera on an active object tagged "MainCamera", else the first enabled camera.
    static Camera* Main();

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tessaro
