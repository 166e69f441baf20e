#include "control/CameraController.hpp"

#include <algorithm>
#include <cmath>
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

void CameraController::Awake() {
    world().gestures.AddClaimant(*this, kGestureOrder);
}

void CameraController::OnDestroy() {
    world().gestures.RemoveClaimant(*this);
}

void CameraController::Start() {
    ReInit();
}

bool CameraController::ClaimPress(const GesturePress& /*press*/) {
    return isActiveAndEnabled() && controlledCamera_;
}

bool CameraController::ClaimScroll(Vec2 /*screenPosition*/) {
    return isActiveAndEnabled() && controlledCamera_ && !disableZooming;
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
    glide_.active = false;
    initialZoom_ = camera->orthographicSize;
    initialPosition_ = camera->transform().position();
}

void CameraController::ReturnCamera(bool resetZoom) {
    Camera* camera = controlledCamera_.get();
    if (!camera) return;
    glide_.active = false;
    camera->transform().SetPosition(initialPosition_);
    if (resetZoom) camera->orthographicSize = initialZoom_;
}

Vec3 CameraController::WorldPoint(const Camera& camera, Vec2 screen) const {
    return camera.ScreenToWorldPoint({screen, 0.f});
}

Vec2 CameraController::ClampToPanArea(Vec2 p) const {
    return {ClampBetween(p.x, initialPosition_.x - panLimits.x, initialPosition_.x + panLimits.x),
            ClampBetween(p.y, initialPosition_.y - panLimits.y, initialPosition_.y + panLimits.y)};
}

float CameraController::ClampSize(float size) const {
    return ClampBetween(size, initialZoom_ + zoomLimits.y, initialZoom_ + zoomLimits.x);
}

void CameraController::LateUpdate() {
    Camera* camera = controlledCamera_.get();
    if (!camera) return;  // no camera in the scene: ReInit said so
    const GestureArbiter& gestures = world().gestures;
    // The player's own hand on the table ends a glide where it is.
    if (gestures.OwnedBy(this) && gestures.began()) glide_.active = false;
    if (!disablePanning) {
        Pan(*camera);
        PanWithKeys(*camera);
    }
    if (!disableZooming) Zoom(*camera);
    StepGlide(*camera);
    if (!disableZooming) camera->orthographicSize = ClampSize(camera->orthographicSize);

    DebugDraw& debug = world().debug;
    if (debug.enabled)
        debug.AddBox(Box3(initialPosition_, {2.f * panLimits.x, 2.f * panLimits.y, 0.f}), ColorRGBA::Blue());
}

void CameraController::Pan(Camera& camera) {
    const GestureArbiter& gestures = world().gestures;
    inMovement_ = false;
    // A press of its own, or the finger left on the table after a pinch.
    const bool panning =
        (gestures.OwnedBy(this) && gestures.held()) || (gestures.twoFinger() && gestures.fingersDown() == 1);
    if (!panning) return;
    const Vec2 pointer = gestures.pointerPosition();
    if (gestures.began() || Equal(oldPointerPosition_, kNoPointHeld))
        oldPointerPosition_ = WorldPoint(camera, pointer);

    inMovement_ = true;
    deltaPosition_ = oldPointerPosition_ - WorldPoint(camera, pointer);
    if (std::abs(deltaPosition_.x) <= 0.001f && std::abs(deltaPosition_.y) <= 0.001f) return;
    Transform& t = camera.transform();
    const Vec3 p = t.position();
    const Vec2 moved = ClampToPanArea({p.x + deltaPosition_.x, p.y + deltaPosition_.y});
    t.SetPosition({moved.x, moved.y, p.z});
    oldPointerPosition_ = WorldPoint(camera, pointer);
}

void CameraController::PanWithKeys(Camera& camera) {
    const Input& in = world().input;
    if (!HasMods(in.modifiers(), KeyMods::Ctrl)) return;
    Vec2 direction{0.f};
    if (in.GetKey(Key::Left)) direction.x -= 1.f;
    if (in.GetKey(Key::Right)) direction.x += 1.f;
    if (in.GetKey(Key::Down)) direction.y -= 1.f;
    if (in.GetKey(Key::Up)) direction.y += 1.f;
    if (direction == Vec2(0.f)) return;
    // Real time: the view can be looked around while the game is paused, as with the pointer.
    const float step = keyPanSpeed * 2.f * camera.orthographicSize * world().time.unscaledDeltaTime();
    const Vec2 by = direction * step;
    Transform& t = camera.transform();
    const Vec3 p = t.position();
    const Vec2 moved = ClampToPanArea({p.x + by.x, p.y + by.y});
    t.SetPosition({moved.x, moved.y, p.z});
    if (glide_.active) {
        const Vec2 target = ClampToPanArea(Vec2(glide_.position) + by);
        glide_.position = {target.x, target.y, glide_.position.z};
    }
}

void CameraController::Zoom(Camera& camera) {
    World& w = world();
    const GestureArbiter& gestures = w.gestures;
    const Input& in = w.input;

    Pinch(camera);

    // The wheel and a trackpad pinch, about the pointer.
    const float wheel = gestures.WheelFor(this).y;
    const float pinch = gestures.PinchFor(this);
    if (wheel != 0.f || pinch != 0.f) {
        const float factor = std::pow(wheelZoomStep, -wheel) * std::exp(-pinch * trackpadPinchSpeed);
        ZoomAbout(camera, gestures.scrollPosition(), factor);
    }

    // `+` (also `=`, the same key without shift) and `-`, about the centre of the view.
    const Vec2 centre{static_cast<float>(w.screen.width) * 0.5f, static_cast<float>(w.screen.height) * 0.5f};
    if (in.GetKeyDown(Key::Plus) || in.GetKeyDown(Key::Equals)) ZoomAbout(camera, centre, 1.f / keyZoomStep);
    if (in.GetKeyDown(Key::Minus)) ZoomAbout(camera, centre, keyZoomStep);

    // A double click on the table: in on the spot, or back to the fitted view.
    if (doubleClickZooming && gestures.OwnedBy(this) && gestures.tapped() && w.time.timeScale() > 0.f) {
        const float now = w.time.time();
        const Vec2 at = gestures.pressPosition();
        const float reach = std::max(doubleClickMaxPixels, doubleClickMaxInches * w.screen.dpi);
        if (doubleClickDelay_ > now && glm::length(at - firstClickAt_) <= reach) {
            const float size = glide_.active ? glide_.size : camera.orthographicSize;
            if (size < initialZoom_) {
                GlideTo(initialZoom_, initialPosition_);
            } else {
                const Vec3 spot = WorldPoint(camera, at);
                const Vec2 p = ClampToPanArea({spot.x, spot.y});
                GlideTo(initialZoom_ + zoomLimits.y, {p.x, p.y, camera.transform().position().z});
            }
            doubleClickDelay_ = 0.f;
        } else {
            doubleClickDelay_ = now + doubleClickMaxDelay;
            firstClickAt_ = at;
        }
    }
}

void CameraController::Pinch(Camera& camera) {
    const GestureArbiter& gestures = world().gestures;
    const Input& in = world().input;
    if (!gestures.twoFinger() || in.touchCount() < 2) return;
    oldPointerPosition_ = kNoPointHeld;
    glide_.active = false;
    const Touch& t0 = in.GetTouch(0);
    const Touch& t1 = in.GetTouch(1);
    const Vec2 from0 = t0.position - t0.deltaPosition, from1 = t1.position - t1.deltaPosition;
    const float previous = glm::length(from0 - from1);
    const float current = glm::length(t0.position - t1.position);
    // The world point between the fingers before this frame's move ends between them again.
    const Vec3 held = WorldPoint(camera, (from0 + from1) * 0.5f);
    camera.orthographicSize = ClampSize(camera.orthographicSize + (previous - current) * zoomSpeed / 100.f);
    const Vec3 under = WorldPoint(camera, (t0.position + t1.position) * 0.5f);
    Transform& t = camera.transform();
    const Vec3 p = t.position();
    const Vec2 moved = ClampToPanArea({p.x + held.x - under.x, p.y + held.y - under.y});
    t.SetPosition({moved.x, moved.y, p.z});
}

void CameraController::ZoomAbout(Camera& camera, Vec2 anchor, float factor) {
    // From where a running glide is going, so quick notches add up.
    const float fromSize = glide_.active ? glide_.size : camera.orthographicSize;
    const Vec3 fromPosition = glide_.active ? glide_.position : camera.transform().position();
    if (camera.orthographicSize <= 0.f || fromSize <= 0.f) return;
    // The anchor's offset from the view's centre per unit of size is the same at any size.
    const Vec3 here = camera.transform().position();
    const Vec3 offset = (WorldPoint(camera, anchor) - here) / camera.orthographicSize;
    const Vec3 spot = fromPosition + offset * fromSize;
    const float toSize = ClampSize(fromSize * factor);
    const Vec3 to = spot - offset * toSize;
    const Vec2 p = ClampToPanArea({to.x, to.y});
    GlideTo(toSize, {p.x, p.y, here.z});
}

void CameraController::GlideTo(float size, Vec3 position) {
    glide_ = {true, size, position};
}

void CameraController::StepGlide(Camera& camera) {
    if (!glide_.active) return;
    Transform& t = camera.transform();
    const float dt = world().time.unscaledDeltaTime();
    // Size and position approach their ends by the same share each frame, so a spot that is under
    // the pointer at both ends stays under it all the way.
    const float share = zoomGlideTime > 0.f ? 1.f - std::exp(-dt / zoomGlideTime) : 1.f;
    const float size = camera.orthographicSize + (glide_.size - camera.orthographicSize) * share;
    const Vec3 position = t.position() + (glide_.position - t.position()) * share;
    const bool done = std::abs(glide_.size - size) <= 1e-4f * std::max(1.f, glide_.size) &&
                      glm::length(glide_.position - position) <= 1e-4f * std::max(1.f, glide_.size);
    camera.orthographicSize = done ? glide_.size : size;
    t.SetPosition(done ? glide_.position : position);
    if (done) glide_.active = false;
}

void CameraController::KeepInView(const Box3& box, RectF area) {
    Camera* camera = controlledCamera_.get();
    if (!camera || disablePanning || camera->pixelHeight() <= 0 || area.width <= 0.f || area.height <= 0.f)
        return;
    Transform& t = camera->transform();
    if (!isActiveAndEnabled()) glide_.active = false;  // switched off, it would not go on
    // Where the view is going, when a zoom glides.
    const float size = glide_.active ? glide_.size : camera->orthographicSize;
    const Vec3 from = glide_.active ? glide_.position : t.position();
    const float unit = 2.f * size / static_cast<float>(camera->pixelHeight());  // world units a pixel
    const Vec2 half{size * camera->aspect(), size};
    // The camera position that puts [lo, hi] inside the area's [a0, a1] (pixels from the view's
    // low edge), moving the least; a box larger than the area is centred in it.
    const auto axis = [unit](float centre, float halfView, float a0, float a1, float lo, float hi) {
        const float areaLo = centre - halfView + a0 * unit, areaHi = centre - halfView + a1 * unit;
        if (hi - lo > areaHi - areaLo) return centre + (lo + hi) * 0.5f - (areaLo + areaHi) * 0.5f;
        if (lo < areaLo) return centre + lo - areaLo;
        if (hi > areaHi) return centre + hi - areaHi;
        return centre;
    };
    const Vec3 lo = box.min(), hi = box.max();
    const Vec2 to = ClampToPanArea({axis(from.x, half.x, area.xMin(), area.xMax(), lo.x, hi.x),
                                    axis(from.y, half.y, area.yMin(), area.yMax(), lo.y, hi.y)});
    if (glide_.active)
        glide_.position = {to.x, to.y, glide_.position.z};
    else
        t.SetPosition({to.x, to.y, from.z});
}

void CameraController::ZoomNow(float factor) {
    Camera* camera = controlledCamera_.get();
    if (!camera || disableZooming || factor <= 0.f) return;
    glide_.active = false;
    camera->orthographicSize = ClampSize(camera->orthographicSize * factor);
}

}  // namespace tessaro
