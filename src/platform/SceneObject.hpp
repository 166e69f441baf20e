#pragma once
// SceneObject: a named, tagged object of the scene with a transform and components.
// Objects are created and destroyed through the World; destruction is deferred to the end of the
// frame, and a Ref to a destroyed object turns empty then.
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.hpp"
#include "platform/Ref.hpp"
#include "platform/Transform.hpp"

namespace tessaro {

class World;

class SceneObject : public LifeTracked {
  public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Own flag, and whether this object and all its parents are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // True once Destroy was asked for (the object lives on until the end of the frame).
    bool destroyRequested() const { return destroyRequested_; }

    // Components. AddComponent calls Awake and OnEnable at once when the object is active.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (T* t = c->sceneObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->sceneObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Objects kept across scene loads (root objects only, as the world moves them out of the scene).
    bool keepAcrossLoads() const { return keepAcrossLoads_; }
    int sceneId() const { return sceneId_; }
    bool staged() const { return staged_; }

    // Called by Transform and World when the active state of the hierarchy may have changed.
    void OnHierarchyActiveMaybeChanged(bool wasActiveInHierarchy);

  private:
    friend class World;
    friend class Component;
    Component& Attach(std::unique_ptr<Component> c);
    void PropagateActive(bool nowActive, bool changedHere);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
    bool keepAcrossLoads_ = false;
    bool staged_ = false;  // built by a scene load that is not active yet
    int sceneId_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace tessaro
