#pragma once
// World: the engine services and the scene graph of the running game. There is one current world;
// components reach it through World::Get() (or Component::world()).
//
// Frame order (Frame):
//   input fed by the backend → clocks advance → screen layers (UI) see the pointer → the gesture
//   arbiter decides who a new press belongs to → pending scene change → Start of new components → Update →
//   routines and due delayed calls → LateUpdate → deferred destroys.   Render draws the world, the debug
//   lines, then the UI.
//
// Between frames the loop may sleep while nothing changes: NextFrameDue says when a frame is next
// needed, lastFrameActive whether the frame just run did scheduled work whose effect may show only
// on the next one.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Application.hpp"
#include "platform/FrameDue.hpp"
#include "platform/GestureArbiter.hpp"
#include "platform/Input.hpp"
#include "platform/Log.hpp"
#include "platform/PrefStore.hpp"
#include "platform/Random.hpp"
#include "platform/SceneManager.hpp"
#include "platform/SceneObject.hpp"
#include "platform/Time.hpp"

namespace tessaro {

class Camera;
class Drawable;
class DrawList;

struct Screen {
    int width = 1280;
    int height = 720;
    float dpi = 96.f;
};

// A layer drawn over the world in screen space that may take the pointer (the UI canvases).
class ScreenLayer {
  public:
    virtual ~ScreenLayer() = default;
    // Higher orders are drawn later and see the pointer first.
    virtual int ScreenOrder() const { return 0; }
    // Called once per frame, topmost layer first. A layer under the pointer sets `pointerTaken`;
    // layers below see it already set.
    virtual void ProcessPointer(Input& /*input*/, bool& /*pointerTaken*/) {}
    virtual void DrawScreen(DrawList& out) = 0;
};

// A service of the engine that lives as long as the world (audio device, web client, ads SDK,
// font renderer). The world steps it once per frame, after the input and before the scene.
class EngineService {
  public:
    virtual ~EngineService() = default;
    virtual void BeginFrame() {}
    // When the service next needs a frame of its own: work under way (a download, a decode),
    // a timer, events queued for the next BeginFrame. Nothing by default.
    virtual void AddFrameDue(FrameDue& /*due*/) const {}
};

// Lines drawn over the world for debugging, cleared after every render.
class DebugDraw {
  public:
    struct Line {
        Vec3 from, to;
        ColorRGBA color;
    };
    bool enabled = false;
    void AddLine(Vec3 from, Vec3 to, ColorRGBA color) {
        if (enabled) lines_.push_back({from, to, color});
    }
    void AddBox(const Box3& box, ColorRGBA color);  // its outline in the xy plane
    const std::vector<Line>& lines() const { return lines_; }
    void Clear() { lines_.clear(); }

  private:
    std::vector<Line> lines_;
};

struct WorldOptions {
    std::string applicationId = "tessaro";
    std::string dataFolder;            // empty: the platform's data folder for applicationId
    bool preferencesInMemory = false;  // tests that need no store on disk
};

class World {
  public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current world. Exactly one exists while the game or a test runs.
    static World& Get();
    static bool Exists();

    // Engine services.
    Time time;
    Input input;
    // Who the pointer's gesture belongs to (UI, a piece, the table...): read it, not the buttons.
    GestureArbiter gestures;
    Screen screen;
    Log log;
    Random random;
    Application app;
    DebugDraw debug;
    PrefStore& prefs() { return *prefs_; }
    SceneManager& scenes() { return *scenes_; }

    template <class T>
    T* FindService() const {
        for (const auto& s : services_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    template <class T>
    T& AddService(std::unique_ptr<T> service) {
        T& ref = *service;
        services_.push_back(std::move(service));
        return ref;
    }

    // Objects.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame (or `delaySeconds` of game time later).
    void Destroy(SceneObject* object, float delaySeconds = 0.f);
    void Destroy(Component* component);
    void DestroyImmediate(SceneObject* object);
    // Deep copy of an object with its children and copyable components, placed under `parent`.
    SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr,
                             bool keepWorld = false);
    // Keeps a root object (and its children) alive across scene loads.
    void KeepAcrossLoads(SceneObject& object);

    // Lookups over active objects of the running scene and the kept ones.
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
    SceneObject* Find(std::string_view name) const;  // an active object with this name
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : behaviours_)
            if (auto* t = dynamic_cast<T*>(c); t && Usable(*c, includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : behaviours_)
            if (auto* t = dynamic_cast<T*>(c); t && Usable(*c, includeInactive)) out.push_back(t);
        return out;
    }
    const std::vector<Transform*>& RootTransforms() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }

    // The frame. `realDelta` is the real time since the previous frame in seconds, of which the
    // loop slept `idleSeconds` because nothing was due (that part is not clamped; see Time::Advance).
    void Frame(float realDelta, float idleSeconds = 0.f);
    void Render(DrawList& out);

    // When the next frame is needed if no input comes and nothing moves: gathered from the scene
    // change under way, the services, the routines and delayed calls (on their own clocks), delayed
    // destroys, components yet to start and the components' own AddFrameDue.
    FrameDue NextFrameDue() const;
    // The same as real seconds from now: 0 for the next frame, FrameDue::kNever for none.
    double SecondsUntilNextFrame() const { return NextFrameDue().SecondsFrom(time); }
    // Whether the last Frame started a component, resumed a routine, ran a delayed call, destroyed
    // something, stepped a scene change or had a service note work (NoteActivity): what that did
    // may show only on the frame after, so the loop runs that one before it sleeps.
    bool lastFrameActive() const { return activity_; }
    // Called during a frame by anything whose effect shows later (a service raising events).
    void NoteActivity() { activity_ = true; }

    // Application events, delivered to every active component.
    void NotifyQuit();
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);

    void AddScreenLayer(ScreenLayer* layer);
    void RemoveScreenLayer(ScreenLayer* layer);
    const std::vector<ScreenLayer*>& screenLayers() const { return screenLayers_; }

    // Used by the scene graph itself.
    void AddRoot(SceneObject& object);
    void RemoveRoot(SceneObject& object);
    void SetRootSiblingIndex(SceneObject& object, int index);
    void RegisterComponent(Component& c);
    void ActivateComponent(Component& c);    // Awake / OnEnable as the flags say
    void DeactivateComponent(Component& c);  // OnDisable if it was enabled
    void DestroyComponentNow(Component& c);
    const std::vector<Drawable*>& drawables() const { return drawables_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    bool stagingScene() const { return stagingSceneId_ != 0; }

  private:
    friend class SceneManager;
    static bool Usable(const Component& c, bool includeInactive);
    void RunStarts();
    // Update or LateUpdate of every started, active and enabled component outside a staged scene.
    void RunFrameHook(void (Component::*hook)());
    void RunRoutines();
    void FlushDestroys();
    void Compact();
    void DestroyTree(SceneObject& object);
    // Scene changes (SceneManager drives them).
    void BeginStaging(int sceneId);
    void EndStaging();
    void ActivateScene(int sceneId);
    void ForEachComponent(const std::function<void(Component&)>& fn);

    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<std::unique_ptr<EngineService>> services_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<Component*> behaviours_;  // every component, in creation order (nullptr once gone)
    std::vector<Drawable*> drawables_;
    // The drawables of the frame being drawn with their sort keys, kept for the next frame's use.
    struct DrawOrderKey {
        int sortingOrder;
        float depth;
        long long creationOrder;
        Drawable* drawable;
    };
    std::vector<DrawOrderKey> drawOrder_;
    std::vector<Camera*> cameras_;
    std::vector<ScreenLayer*> screenLayers_;
    struct PendingDestroy {
        Ref<SceneObject> object;
        double due = 0.0;
    };
    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<Ref<Component>> pendingComponentDestroys_;
    int currentSceneId_ = 1;
    int stagingSceneId_ = 0;
    bool needsCompact_ = false;
    bool activity_ = false;
};

}  // namespace tessaro
