/*
 * Each Update turns the pointer into a world point, then handles press, movement and release in
 * that order. A press stores either the held sprite with its grab offset or the pan's starting
 * positions, and later frames work from that stored state until the button is up. A press over the
 * UI starts neither.
 */
#include "app/PointerDrag.hpp"

#include <algorithm>

#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro::app {

namespace {

// Drawn later means drawn on top: the world's draw order, reversed for picking.
bool DrawnBefore(const SpriteDrawable* a, const SpriteDrawable* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    float za = a->transform().position().z, zb = b->transform().position().z;
    if (za != zb) return za > zb;
    return a->creationOrder() < b->creationOrder();
}

}  // namespace

Camera* PointerDrag::ViewCamera() const {
    return camera ? camera.get() : Camera::Main();
}

SpriteDrawable* PointerDrag::SpriteAt(World& world, Vec3 worldPoint) {
    SpriteDrawable* best = nullptr;
    for (SpriteDrawable* s : world.FindObjectsOfType<SpriteDrawable>()) {
        if (!s->isActiveAndEnabled() || !s->sprite) continue;
        // Testing in the sprite's own space lets a plain upright rectangle serve for turned and
        // scaled sprites.
        Vec3 local = s->transform().InverseTransformPoint(worldPoint);
        RectF r = s->localRect();
        bool inside =
            local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
        if (inside && (!best || DrawnBefore(best, s))) best = s;
    }
    return best;
}

void PointerDrag::Update() {
    Camera* cam = ViewCamera();
    if (!cam) return;
    Input& input = world().input;
    const Vec3 pointer = input.mousePosition();
    Vec3 worldPoint = cam->ScreenToWorldPoint({pointer.x, pointer.y, -cam->transform().position().z});

    if (input.GetMouseButtonDown(0) && !input.IsPointerOverUI()) {
        if (SpriteDrawable* hit = SpriteAt(world(), worldPoint)) {
            // To the front, unless it is there already alone.
            bool shared = false;
            int top = hit->sortingOrder;
            for (SpriteDrawable* s : world().FindObjectsOfType<SpriteDrawable>()) {
                if (s == hit) continue;
                shared = shared || s->sortingOrder >= hit->sortingOrder;
                top = std::max(top, s->sortingOrder);
            }
            // With orders 0, 0, 0 and 1, pressing a 0 makes it 2. A sprite already above all
            // others keeps its number, so repeated presses do not push it ever higher.
            if (shared) hit->sortingOrder = top + 1;
            held_ = hit;
            grabOffset_ = hit->transform().position() - worldPoint;
        } else if (panCamera) {
            panning_ = true;
            panStartScreen_ = {pointer.x, pointer.y};
            panStartCamera_ = cam->transform().position();
        }
    }

    // The release frame counts too, so the last pointer position is applied before held_ is
    // cleared below.
    if (input.GetMouseButton(0) || input.GetMouseButtonUp(0)) {
        if (SpriteDrawable* s = held_.get()) {
            Vec3 p = worldPoint + grabOffset_;
            p.z = s->transform().position().z;
            s->transform().SetPosition(p);
        } else if (panning_ && world().screen.height > 0) {
            // With orthographicSize 5 and a height of 720, a pixel is 10/720 of a unit, so a drag
            // of 72 pixels moves the camera 1 unit the other way. Screen pixels are used because
            // the world point shifts with the camera itself.
            const float unitsPerPixel =
                2.f * cam->orthographicSize / static_cast<float>(world().screen.height);
            Vec2 moved = (Vec2{pointer.x, pointer.y} - panStartScreen_) * unitsPerPixel;
            cam->transform().SetPosition(panStartCamera_ - Vec3{moved.x, moved.y, 0.f});
        }
    }
    if (!input.GetMouseButton(0)) {
        held_.reset();
        panning_ = false;
    }
}

}  // namespace tessaro::app
