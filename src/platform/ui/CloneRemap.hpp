#pragma once
// Helpers for components that hold references into their own hierarchy: when the hierarchy is
// copied (World::Instantiate), a reference to something inside the copied tree is pointed at the
// copy; a reference to something outside it keeps its target.
#include "platform/Component.hpp"
#include "platform/Ref.hpp"
#include "platform/SceneObject.hpp"
#include "platform/Transform.hpp"

namespace tessaro {

// The copy of `original` made in the same copy as `map`, or nullptr when `original` lies outside
// the copied tree. Components are matched by type and by their rank among components of that type
// on their object.
Component* MapComponent(const CloneMap& map, const Component* original);

template <class T>
Ref<T> Remapped(const Ref<T>& ref, const CloneMap& map) {
    T* target = ref.get();
    if (!target) return ref;
    if constexpr (std::is_base_of_v<SceneObject, T>) {
        SceneObject* copy = map.Map(target);
        return copy ? Ref<T>(copy) : ref;
    } else if constexpr (std::is_same_v<T, Transform>) {
        SceneObject* copy = map.Map(&target->sceneObject());
        return copy ? Ref<T>(&copy->transform()) : ref;
    } else {
        Component* copy = MapComponent(map, target);
        T* typed = dynamic_cast<T*>(copy);
        return typed ? Ref<T>(typed) : ref;
    }
}

template <class T>
void Remap(Ref<T>& ref, const CloneMap& map) {
    ref = Remapped(ref, map);
}

}  // namespace tessaro
