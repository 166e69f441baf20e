#pragma once
// Rotation: two buttons' worth of turning for a scene object, step by step about its own axes.
#include "platform/Component.hpp"
#include "platform/Math.hpp"

namespace tessaro {

class Rotation : public Component {
  public:
    float rotationSpeed = 10.f;  // degrees per press
    Vec3 rotationAxis{0.f, 0.f, 1.f};

    // Turns by rotationAxis × rotationSpeed degrees (counter-clockwise about z with the defaults).
    void RotateLeft();
    // The same turn the other way.
    void RotateRight();

  protected:
    void Start() override;

  private:
    void Turn(float degrees);
    Transform* thisTransform_ = nullptr;
};

}  // namespace tessaro
