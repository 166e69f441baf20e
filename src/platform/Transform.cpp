/*
 * Stores only local position, rotation and scale, and works out world values by walking the parent
 * chain on each call, so nothing cached can go stale when a parent moves. World setters convert
 * back into the parent's space before storing. The hierarchy is a parent pointer plus a child
 * list, with the world keeping the list for parentless objects; a transform must be in exactly one
 * of these lists. SetParent keeps both sides in step and then reports any change of active state.
 */
#include "platform/Transform.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {

// The transform is a member of its object, so it shares that object's lifetime.
std::weak_ptr<void> Transform::LifeToken() const {
    return owner_->LifeToken();
}

// Applied to a point, this scales first, then rotates, then moves; TransformPoint follows the same
// order.
Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1.f), localPosition_);
    m = m * glm::toMat4(localRotation_);
    return glm::scale(m, localScale_);
}

Mat4 Transform::localToWorldMatrix() const {
    Mat4 m = localMatrix();
    for (const Transform* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

Mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    // The local position is expressed in the parent's space, so this transform's own rotation and
    // scale play no part.
    return parent_->TransformPoint(localPosition_);
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

// A per-axis product that leaves out the rotations between levels, so it matches the true extent
// only when these do not mix unequal axes.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = local;
    // Climbs from this transform to the root. A point at x = 1 under scale 2 and position 5,
    // unrotated, comes out at 5 + 2 * 1 = 7.
    for (const Transform* t = this; t; t = t->parent_)
        p = t->localPosition_ + t->localRotation_ * (t->localScale_ * p);
    return p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // Undoes the outermost parent first, then this level's move, rotation and scale in reverse
    // order. An axis scaled to 0 cannot be undone and yields 0 instead of infinity.
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = glm::inverse(localRotation_) * (p - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

Vec3 Transform::TransformDirection(Vec3 local) const {
    return rotation() * local;
}

void Transform::SetPosition(Vec3 worldPosition) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
}

void Transform::SetRotation(Quat worldRotation) {
    Quat q = Normalized(worldRotation);
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation_ = parent_ ? Normalized(glm::inverse(parent_->rotation()) * q) : q;
}

void Transform::SetPositionAndRotation(Vec3 worldPosition, Quat worldRotation) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
}

void Transform::RotateAround(Vec3 worldPoint, Vec3 worldAxis, float degrees) {
    Quat q = AngleAxis(degrees, worldAxis);
    // Turning about x = 1 by 180 degrees around y takes x = 3 to an offset of 2, then -2, and so
    // to x = -1. The orientation turns by the same amount.
    Vec3 offset = position() - worldPoint;
    SetPosition(worldPoint + q * offset);
    SetRotation(q * rotation());
}

void Transform::Rotate(Vec3 eulerDegrees, bool inWorldSpace) {
    Quat q = QuatFromEuler(eulerDegrees);
    // Multiplying on the left turns about world axes, on the right about the transform's own.
    if (inWorldSpace)
        SetRotation(q * rotation());
    else
        SetLocalRotation(localRotation_ * q);
}

void Transform::Translate(Vec3 delta, bool inWorldSpace) {
    if (inWorldSpace)
        SetPosition(position() + delta);
    else
        SetPosition(position() + TransformDirection(delta));
}

// Leaves the transform in no list at all; the caller must add it to a new parent or to the roots.
void Transform::DetachFromParent() {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
    } else {
        owner_->world().RemoveRoot(*owner_);
    }
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) return;  // no cycles
    // World values and the active state depend on the parent chain, so they are read before the
    // link is cut.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    const bool wasActive = owner_->activeInHierarchy();

    DetachFromParent();
    parent_ = newParent;
    if (parent_)
        parent_->children_.push_back(this);
    else
        owner_->world().AddRoot(*owner_);

    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // A world scale of 3 under a parent scale of 2 is stored as 1.5. Without keepWorld the
        // local values stay and the object moves with its new parent.
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
        auto safeDiv = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    // Comes last, so callbacks it sets off see the finished hierarchy and pose.
    owner_->OnHierarchyActiveMaybeChanged(wasActive);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : owner_->world().RootTransforms();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? 0 : static_cast<int>(it - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        owner_->world().SetRootSiblingIndex(*owner_, index);
        return;
    }
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The index counts positions after removal: moving A to 1 in A, B, C gives B, A, C.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // Larger than any real child count, so the clamp turns it into the end of the list.
    SetSiblingIndex(1 << 30);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Searches a child's whole subtree before its next sibling, so a deep match can win over a later
// direct child. This transform itself is not tested.
Transform* Transform::Find(std::string_view name) const {
    for (Transform* c : children_) {
        if (c->owner_->name() == name) return c;
        if (Transform* f = c->Find(name)) return f;
    }
    return nullptr;
}

}  // namespace tessaro
