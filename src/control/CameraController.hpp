#pragma once
// CameraController: pan and zoom of the orthographic camera on its object, always within limits
// around the camera's initial position and size (the fitted view).
//
// It is the world's gesture claimant for the table: it takes every press that nobody before it
// took (the UI and the game's pieces come first), and only those move it.
//   - Dragging the table pans: the world point grabbed stays under the pointer.
//   - Two fingers pinch: the spot between them stays between them while the view zooms
//     (fingers moving apart zoom in).
//   - The wheel and a trackpad pinch zoom about the pointer; `+` and `-` zoom about the centre of
//     the view; the arrow keys with Ctrl pan (the arrows alone belong to the keyboard cursor).
//     These zooms glide for a moment instead of jumping.
//   - A double click (or double tap) on the table zooms in furthest on the spot; when zoomed in, it
//     goes back to the initial view, centred as it was fitted.
// It runs after every per-frame update (LateUpdate). The game controller switches it off while a
// piece is held.
#include "platform/Camera.hpp"
#include "platform/Component.hpp"
#include "platform/GestureArbiter.hpp"
#include "platform/Math.hpp"
#include "platform/Ref.hpp"

namespace tessaro {

class CameraController : public Component, public GestureClaimant {
  public:
    // Its place among the world's gesture claimants: after the game's pieces.
    static constexpr int kGestureOrder = 100;

    // Factor of the two-finger pinch zoom.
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
    // The view shrinks by this factor per wheel notch turned away from the user.
    float wheelZoomStep = 1.15f;
    // A trackpad pinch zooms by e^(this × the change of the fingers' spread).
    float trackpadPinchSpeed = 3.f;
    // The view shrinks by this factor per press of `+` (and grows per press of `-`).
    float keyZoomStep = 1.25f;
    // Arrow keys pan by this many view heights per second.
    float keyPanSpeed = 0.75f;
    // Seconds in which a gliding zoom covers about two thirds of its way.
    float zoomGlideTime = 0.07f;

    // Seconds within which a second click counts as a double click.
    static constexpr float doubleClickMaxDelay = 0.3f;
    // How far apart, in inches of the screen (and at least in pixels), two clicks of a double click may be.
    static constexpr float doubleClickMaxInches = 0.3f;
    static constexpr float doubleClickMaxPixels = 24.f;

    // Takes the camera (this object's, else the main one) and its position and size as the initial
    // ones. Runs by itself before the first frame.
    void ReInit();
    // True in every frame in which a pan gesture is under way.
    bool IsCameraMoved() const { return inMovement_; }
    // Back to the initial position (and the initial size when resetZoom).
    void ReturnCamera(bool resetZoom = false);
    // Moves the camera the least that brings `box` (x and y) into `area` of the screen (pixels,
    // bottom-left origin; the box's centre to the area's when it is larger), within the pan
    // limits. It works while the controller is switched off too (a piece moved by keys is in hand).
    void KeepInView(const Box3& box, RectF area);
    // Zooms by `factor` (below 1 zooms in) about the view's centre at once, within the zoom
    // limits; for zooming while the controller is switched off.
    void ZoomNow(float factor);
    void SetInitialZoom(float _initialZoom) { initialZoom_ = _initialZoom; }
    void SetInitialPosition(Vec3 _initialPosition) { initialPosition_ = _initialPosition; }

    // A camera to drive other than the one on this object; ReInit takes it.
    void SetControlledCamera(Camera* camera) { controlledCamera_ = camera; }
    Camera* controlledCamera() const { return controlledCamera_.get(); }
    float initialZoom() const { return initialZoom_; }
    Vec3 initialPosition() const { return initialPosition_; }
    // Whether a zoom is still gliding toward its end.
    bool gliding() const { return glide_.active; }

    // GestureClaimant: the table is everything nobody else took.
    bool ClaimPress(const GesturePress& press) override;
    bool ClaimScroll(Vec2 screenPosition) override;

  protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    // Every frame of a glide.
    void AddFrameDue(FrameDue& due) const override {
        if (glide_.active) due.Now();
    }
    void OnDestroy() override;

  private:
    struct Glide {
        bool active = false;
        float size = 0.f;
        Vec3 position{0.f};
    };
    Vec3 WorldPoint(const Camera& camera, Vec2 screen) const;
    void Pan(Camera& camera);
    void Zoom(Camera& camera);
    void Pinch(Camera& camera);
    void PanWithKeys(Camera& camera);
    // Starts a glide that zooms by `factor` (below 1 zooms in) keeping the world point under the
    // screen point `anchor` where it is.
    void ZoomAbout(Camera& camera, Vec2 anchor, float factor);
    void GlideTo(float size, Vec3 position);
    void StepGlide(Camera& camera);
    Vec2 ClampToPanArea(Vec2 p) const;
    float ClampSize(float size) const;

    Ref<Camera> controlledCamera_;
    float initialZoom_ = 0.f;
    Vec3 initialPosition_{0.f};
    Vec3 deltaPosition_{0.f};
    // (0, 0, 1): no point held; the next pan step takes a fresh one.
    Vec3 oldPointerPosition_{0.f};
    float doubleClickDelay_ = 0.f;
    Vec2 firstClickAt_{0.f};
    bool inMovement_ = false;
    Glide glide_;
};

}  // namespace tessaro
