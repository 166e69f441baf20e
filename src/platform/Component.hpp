#pragma once
// Component: a piece of behaviour attached to a scene object. The world calls its hooks:
//   Awake      once, when the object is first active in the hierarchy (or at creation if it is)
//   OnEnable   each time it becomes enabled and active in the hierarchy
//   Start      once, before its first Update
//   Update / LateUpdate   every frame while enabled and active
//   OnDisable  each time it stops being enabled and active
//   OnDestroy  when the object (or the component) is destroyed
//   AddFrameDue  when the loop sleeps between frames: what the component waits for on a clock
// Routines and delayed calls belong to the component: they stop when it is destroyed or its
// object becomes inactive. Delayed calls run on game time.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/FrameRoutine.hpp"
#include "platform/Ref.hpp"

namespace tessaro {

class SceneObject;
class Transform;
class World;

// Maps originals to copies while a hierarchy is copied (see World::Instantiate).
struct CloneMap {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    SceneObject* Map(const SceneObject* original) const;
};

class Component : public LifeTracked {
  public:
    Component() = default;
    virtual ~Component();

    SceneObject& sceneObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Routines. The routine runs at once up to its first wait.
    int StartRoutine(FrameRoutine routine);
    void StopRoutine(int id);
    void StopAllRoutines();
    int runningRoutineCount() const;

    // Delayed calls by name, on game time. A name registered with RegisterInvokable can be
    // invoked without a function.
    void RegisterInvokable(std::string name, std::function<void()> fn);
    void Invoke(const std::string& name, float delaySeconds);
    void Invoke(const std::string& name, float delaySeconds, std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // A component that can be copied with its object returns a copy here (see Cloneable).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // After a copy of a hierarchy: point references at the copies.
    virtual void OnCloned(const CloneMap&) {}

  protected:
    Component(const Component& other) : LifeTracked(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    // While nothing moves on screen and no input comes, the frame loop sleeps. A component whose
    // Update (or LateUpdate) acts on a clock says here when it next must run: a label that shows
    // whole seconds, a timeout, a fade that draws the same for a while. Asked while the component
    // is enabled and started; its routines and delayed calls count by themselves. Most components
    // act on input and on what others do, and need nothing here.
    virtual void AddFrameDue(FrameDue& /*due*/) const {}

  private:
    friend class World;
    friend class SceneObject;

    struct RoutineSlot {
        int id = 0;
        FrameRoutine::Handle handle;
        bool running = false;
        bool stopped = false;
    };
    struct DelayedCall {
        std::string name;
        double due = 0.0;
        long long order = 0;
        std::function<void()> fn;
    };

    // Both return whether anything ran.
    bool StepRoutines();
    bool RunDueCalls(double gameTime);
    void AddScheduledDue(FrameDue& due) const;  // routines and delayed calls
    void DestroyStoppedRoutines();

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;
    std::vector<std::unique_ptr<RoutineSlot>> routines_;
    int nextRoutineId_ = 1;
    std::vector<DelayedCall> delayed_;
    long long delayedOrder_ = 0;
    std::unordered_map<std::string, std::function<void()>> invokables_;
};

// Cloneable<Derived>: gives a component a copy that takes its fields as they are.
template <class Derived, class Base = Component>
class Cloneable : public Base {
  public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }

  protected:
    Cloneable() = default;
    Cloneable(const Cloneable&) = default;
};

}  // namespace tessaro
