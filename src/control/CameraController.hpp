#pragma once
// CameraController: pan, pinch zoom and double-click zoom of the orthographic camera on its object,
// always within limits around the camera's initial position and size.
//
// Panning drags the table: the world point grabbed stays under the pointer (button 0, or the
// first finger). Pinching with two fingers zooms (fingers moving apart zoom in). A double click or
// double tap zooms in furthest on the spot, or back out to the initial size. It runs after every
// per-frame update (LateUpdate); the game controller switches it off while a piece is held and asks
// IsCameraMoved() so that a pan never picks up pieces.
#include "platform/Camera.hpp"
#include "platform/Component.hpp"
#include "platform/Math.hpp"
#include "platform/Ref.hpp"

namespace tessaro {

class CameraController : public Component {
  public:
    float zoomSpeed = 1.f;
    // Limits of the orthographic size relative to the initial one: x the largest increase (zoomed
    // out furthest), y the largest decrease as a negative number (zoomed in furthest).
    Vec2 zoomLimits{3.f, -3.f};
    bool doubleClickZooming = true;
    // No zooming of any kind and no clamping of the size.
    bool disableZooming = false;
    // How far the camera may move from its initial position, in world units.
    Vec2 panLimits{10.f, 8.f};
    bool disablePanning = false;

    // Seconds within which a second click counts as a double click.
    static constexpr float doubleClickMaxDelay = 0.3f;

    // Takes the camera (this object's, else the main one) and its position and size as the initial
    // ones. Runs by itself before the first frame.
    void ReInit();
    // True in every frame in which a pan gesture is under way.
    bool IsCameraMoved() const { return inMovement_; }
    // Back to the initial position (and the initial size when resetZoom).
    void ReturnCamera(bool resetZoom = false);
    void SetInitialZoom(float _initialZoom) { initialZoom_ = _initialZoom; }
    void SetInitialPosition(Vec3 _initialPosition) { initialPosition_ = _initialPosition; }

    // A camera to drive other than the one on this object; ReInit takes it.
    void SetControlledCamera(Camera* camera) { controlledCamera_ = camera; }
    Camera* controlledCamera() const { return controlledCamera_.get(); }
    float initialZoom() const { return initialZoom_; }
    Vec3 initialPosition() const { return initialPosition_; }

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    Vec3 PointerWorldPoint(const Camera& camera) const;
    void Pan(Camera& camera);
    void Zoom(Camera& camera);
    Vec2 ClampToPanArea(Vec2 p) const;

    Ref<Camera> controlledCamera_;
    float initialZoom_ = 0.f;
    Vec3 initialPosition_{0.f};
    Vec3 deltaPosition_{0.f};
    // (0, 0, 1): no point held; the next pan step takes a fresh one.
    Vec3 oldPointerPosition_{0.f};
    float doubleClickDelay_ = 0.f;
    bool inMovement_ = false;
};

}  // namespace tessaro
