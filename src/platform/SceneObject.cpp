/*
 * Turns a change of an object's own flag, its parents or its component list into activate and
 * deactivate calls on the world. SetActive and OnHierarchyActiveMaybeChanged compare the state
 * before and after, so a flag flipped under an inactive parent causes no calls. A real change
 * walks down the subtree, components before children.
 */
#include "platform/SceneObject.hpp"

#include "platform/World.hpp"

namespace tessaro {

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->sceneObject().activeSelf_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Must be read before the flag changes, as it is what the new state is compared with.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    OnHierarchyActiveMaybeChanged(was);
}

void SceneObject::OnHierarchyActiveMaybeChanged(bool wasActiveInHierarchy) {
    bool now = activeInHierarchy();
    if (now != wasActiveInHierarchy) PropagateActive(now, true);
}

void SceneObject::PropagateActive(bool nowActive, bool changedHere) {
    // Children whose own flag is off keep their state; staged objects wake at activation.
    if ((!changedHere && !activeSelf_) || staged_) return;
    if (nowActive) {
        // By index, since an Awake or OnEnable that adds a component can reallocate the list.
        for (size_t i = 0; i < components_.size(); ++i) world_->ActivateComponent(*components_[i]);
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            world_->DeactivateComponent(c);
            // Inactive objects stop their routines.
            c.StopAllRoutines();
        }
    }
    // A copy, since a callback that reparents a child would alter the original during the walk.
    std::vector<Transform*> children = transform_.children();
    for (Transform* child : children) child->sceneObject().PropagateActive(nowActive, false);
}

Component& SceneObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    c->owner_ = this;
    components_.push_back(std::move(c));
    world_->RegisterComponent(ref);
    if (!staged_ && activeInHierarchy()) world_->ActivateComponent(ref);
    return ref;
}

}  // namespace tessaro
