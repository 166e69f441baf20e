#include "control/Rotation.hpp"

#include "platform/Transform.hpp"

namespace tessaro {

void Rotation::Start() {
    thisTransform_ = &transform();
}

void Rotation::RotateLeft() {
    Turn(rotationSpeed);
}

void Rotation::RotateRight() {
    Turn(-rotationSpeed);
}

void Rotation::Turn(float degrees) {
    // A press before the first frame turns the object all the same.
    Transform& t = thisTransform_ ? *thisTransform_ : transform();
    t.Rotate(rotationAxis * degrees);
}

}  // namespace tessaro
