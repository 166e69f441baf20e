#pragma once
// Small builders for UI trees in tests: a canvas and elements placed by anchor, position and size.
#include <cstdlib>
#include <string>

#include "platform/SceneObject.hpp"
#include "platform/World.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"

namespace tessaro::test {

// A canvas whose reference resolution is `reference` (one unit per pixel when the screen matches).
inline Canvas& MakeCanvas(World& world, Vec2 reference, int sortingOrder = 0, std::string name = "Canvas") {
    SceneObject& o = world.CreateObject(std::move(name));
    Canvas& c = o.AddComponent<Canvas>();
    c.referenceResolution = reference;
    c.sortingOrder = sortingOrder;
    return c;
}

// An element pinned at `anchor` of its parent, its centre `position` units from it, `size` units big.
inline SceneObject& MakeElement(World& world, std::string name, Transform& parent, Vec2 position, Vec2 size,
                                Vec2 anchor = {0.5f, 0.5f}) {
    SceneObject& o = world.CreateObject(std::move(name), &parent);
    RectTransform& rt = o.AddComponent<RectTransform>();
    rt.SetAnchor(anchor);
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return o;
}

// The component of type T on `o`, which the test expects to be there.
template <class T>
T& Get(const SceneObject& o) {
    T* t = o.GetComponent<T>();
    if (!t) std::abort();
    return *t;
}

}  // namespace tessaro::test
