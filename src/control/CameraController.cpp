#include "control/CameraController.hpp"

#include <glm/geometric.hpp>

#include "platform/World.hpp"

namespace tessaro {

namespace {

constexpr Vec3 kNoPointHeld{0.f, 0.f, 1.f};

// Below the lower bound: the lower bound; else above the upper bound: the upper bound.
float ClampBetween(float v, float lower, float upper) {
    if (v < lower) return lower;
    if (v > upper) return upper;
    return v;
}

}  // namespace

void CameraController::Start() {
    ReInit();
}

void CameraController::ReInit() {
    if (!controlledCamera_) controlledCamera_ = sceneObject().GetComponent<Camera>();
    if (!controlledCamera_) {
        controlledCamera_ = Camera::Main();
        world().log.Warning(
            "There's no <i>camera</i> attached/assigned for <b>CameraController<b> component of " +
                sceneObject().name() + ". We'll use first found Main Camera.",
            &sceneObject());
    }
    Camera* camera = controlledCamera_.get();
    if (!camera) {
        world().log.Error("We can't find any camera in scene - please add it", &sceneObject());
        return;
    }
    initialZoom_ = camera->orthographicSize;
    initialPosition_ = camera->transform().position();
}

void CameraController::ReturnCamera(bool resetZoom) {
    Camera* camera = controlledCamera_.get();
    if (!camera) return;
    camera->transform().SetPosition(initialPosition_);
    if (resetZoom) camera->orthographicSize = initialZoom_;
}

Vec3 CameraController::PointerWorldPoint(const Camera& camera) const {
    return camera.ScreenToWorldPoint(world().input.mousePosition());
}

Vec2 CameraController::ClampToPanArea(Vec2 p) const {
    return {ClampBetween(p.x, initialPosition_.x - panLimits.x, initialPosition_.x + panLimits.x),
            ClampBetween(p.y, initialPosition_.y - panLimits.y, initialPosition_.y + panLimits.y)};
}

void CameraController::LateUpdate() {
    Camera* camera = controlledCamera_.get();
    if (!camera) return;  // no camera in the scene: ReInit said so
    if (!disablePanning && world().input.touchCount() <= 1) Pan(*camera);
    if (!disableZooming) Zoom(*camera);

    DebugDraw& debug = world().debug;
    if (debug.enabled)
        debug.AddBox(Box3(initialPosition_, {2.f * panLimits.x, 2.f * panLimits.y, 0.f}), ColorRGBA::Blue());
}

void CameraController::Pan(Camera& camera) {
    const Input& in = world().input;
    inMovement_ = false;
    if (in.GetMouseButtonDown(0) || Equal(oldPointerPosition_, kNoPointHeld))
        oldPointerPosition_ = PointerWorldPoint(camera);
    if (!in.GetMouseButton(0)) return;

    inMovement_ = true;
    deltaPosition_ = oldPointerPosition_ - PointerWorldPoint(camera);
    if (std::abs(deltaPosition_.x) <= 0.001f && std::abs(deltaPosition_.y) <= 0.001f) return;
    Transform& t = camera.transform();
    const Vec3 p = t.position();
    const Vec2 moved = ClampToPanArea({p.x + deltaPosition_.x, p.y + deltaPosition_.y});
    t.SetPosition({moved.x, moved.y, p.z});
    oldPointerPosition_ = PointerWorldPoint(camera);
}

void CameraController::Zoom(Camera& camera) {
    World& w = world();
    const Input& in = w.input;

    if (in.touchCount() >= 2) {
        oldPointerPosition_ = kNoPointHeld;
        const Touch& t0 = in.GetTouch(0);
        const Touch& t1 = in.GetTouch(1);
        const float previous =
            glm::length((t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition));
        const float current = glm::length(t0.position - t1.position);
        camera.orthographicSize += (previous - current) * zoomSpeed / 100.f;
    }

    if (doubleClickZooming && in.GetMouseButtonUp(0) && w.time.timeScale() > 0.f) {
        const float now = w.time.time();
        if (doubleClickDelay_ > now) {
            if (camera.orthographicSize < initialZoom_) {
                camera.orthographicSize = initialZoom_;
            } else {
                const Vec3 spot = PointerWorldPoint(camera);
                const Vec2 p = ClampToPanArea({spot.x, spot.y});
                camera.transform().SetPosition({p.x, p.y, spot.z});
                camera.orthographicSize = initialZoom_ + zoomLimits.y;
            }
            doubleClickDelay_ = 0.f;
        } else {
            doubleClickDelay_ = now + doubleClickMaxDelay;
        }
    }

    camera.orthographicSize =
        ClampBetween(camera.orthographicSize, initialZoom_ + zoomLimits.y, initialZoom_ + zoomLimits.x);
}

}  // namespace tessaro
