#pragma once
// PointerDrag: moves sprites with the mouse or a finger. A press on a sprite picks the topmost one
// under the pointer, brings it to the front and keeps it under the pointer until release; a press
// on empty space pans the camera instead, so the view follows the pointer.
#include "platform/Camera.hpp"
#include "platform/Component.hpp"
#include "platform/Drawable.hpp"
#include "platform/Math.hpp"
#include "platform/Ref.hpp"

namespace tessaro::app {

class PointerDrag : public Component {
  public:
    // The camera the pointer looks through; unset: the main camera.
    Ref<Camera> camera;
    bool panCamera = true;

    SpriteDrawable* held() const { return held_.get(); }
    bool panning() const { return panning_; }

    // The topmost active sprite whose rectangle holds the world point (rotation and scale included).
    static SpriteDrawable* SpriteAt(World& world, Vec3 worldPoint);

  protected:
    void Update() override;

  private:
    Camera* ViewCamera() const;
    Ref<SpriteDrawable> held_;
    Vec3 grabOffset_{0.f};
    bool panning_ = false;
    Vec2 panStartScreen_{0.f};
    Vec3 panStartCamera_{0.f};
};

}  // namespace tessaro::app
