#pragma once
// Placement of a scene object: local position, rotation and scale relative to the parent, and the
// ordered children. World values are derived from the parent chain on every read.
#include <string_view>
#include <vector>

#include "platform/Math.hpp"
#include "platform/Ref.hpp"

namespace tessaro {

class SceneObject;

class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& sceneObject() const { return *owner_; }
    std::weak_ptr<void> LifeToken() const;

    // Local placement. Rotations are normalised when assigned (raw-component writes may not be unit).
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    void SetLocalRotation(Quat q) { localRotation_ = Normalized(q); }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 localEulerAngles() const { return EulerDegrees(localRotation_); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation_ = QuatFromEuler(degrees); }

    // World placement.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return EulerDegrees(rotation()); }
    void SetPosition(Vec3 worldPosition);
    void SetRotation(Quat worldRotation);
    void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }
    void SetPositionAndRotation(Vec3 worldPosition, Quat worldRotation);

    Mat4 localMatrix() const;
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const;

    // Turns by `degrees` about a world axis through a world point (position and orientation).
    void RotateAround(Vec3 worldPoint, Vec3 worldAxis, float degrees);
    // Turns by Euler degrees, in local space (the default) or in world space.
    void Rotate(Vec3 eulerDegrees, bool inWorldSpace = false);
    void Translate(Vec3 delta, bool inWorldSpace = true);

    // Hierarchy. SetParent keeps the world placement unless keepWorld is false.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* newParent, bool keepWorld = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& other) const;
    // First descendant (depth first) with this name, or nullptr.
    Transform* Find(std::string_view name) const;

  private:
    friend class World;
    void DetachFromParent();

    SceneObject* owner_;
    Vec3 localPosition_{0.f};
    Quat localRotation_{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace tessaro
