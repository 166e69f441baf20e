/*
 * Runs the object world: it owns the scene objects, keeps flat lists of their components,
 * drawables and cameras, and drives them through each frame. Frame advances the clock, offers the
 * pointer to the UI layers, steps scene loading, then runs starts, updates, routines and late
 * updates, and ends by carrying out the queued destroys. Destroy just queues, while DestroyTree
 * and DestroyComponentNow run the hooks and free the memory. Objects made between BeginStaging and
 * EndStaging stay asleep and hidden from the Find methods until ActivateScene swaps them in.
 * NextFrameDue gathers when the next frame is needed, and Render draws by sort key, then the
 * screen layers on top.
 */
#include "platform/World.hpp"

#include <algorithm>
#include <unordered_set>

#include "platform/Assert.hpp"
#include "platform/Camera.hpp"
#include "platform/DrawList.hpp"
#include "platform/Drawable.hpp"

namespace tessaro {

namespace {
// Set by the constructor and cleared at the end of the destructor; Get and Exists read it.
World* gCurrent = nullptr;
}

// Draws just the outline in the x-y plane, at the depth of the box's centre; the extent along z is
// ignored.
void DebugDraw::AddBox(const Box3& box, ColorRGBA color) {
    if (!enabled) return;
    Vec3 mn = box.min(), mx = box.max();
    float z = box.center.z;
    Vec3 a{mn.x, mn.y, z}, b{mx.x, mn.y, z}, c{mx.x, mx.y, z}, d{mn.x, mx.y, z};
    AddLine(a, b, color);
    AddLine(b, c, color);
    AddLine(c, d, color);
    AddLine(d, a, color);
}

World::World(WorldOptions options) {
    TESSARO_ASSERT(!gCurrent, "only one World at a time");
    // Set before the services below are built, so code they run can already reach this world
    // through Get().
    gCurrent = this;
    app.identifier_ = options.applicationId;
    app.dataFolder_ = options.dataFolder.empty() ? Application::DefaultDataFolder(options.applicationId)
                                                 : options.dataFolder;
    if (options.preferencesInMemory) {
        prefs_ = PrefStore::InMemory();
    } else {
        prefs_ = PrefStore::Open(app.dataFolder_, log);
        // An empty data folder tells the rest of the program that nothing is kept on disk.
        if (!prefs_->persistent()) app.dataFolder_.clear();
    }
    scenes_ = std::make_unique<SceneManager>(*this);
}

World::~World() {
    // Components go first (their OnDestroy may still use services), then services.
    std::vector<Transform*> roots = roots_;
    // Walks a copy, because destroying a root, or an OnDestroy hook that creates an object,
    // changes roots_.
    for (Transform* r : roots) DestroyTree(r->sceneObject());
    Compact();
    objects_.clear();
    services_.clear();
    // Cleared after the objects and services are gone, so their hooks and destructors can still
    // call Get().
    gCurrent = nullptr;
}

World& World::Get() {
    TESSARO_ASSERT(gCurrent, "no World exists");
    return *gCurrent;
}

bool World::Exists() {
    return gCurrent != nullptr;
}

// ---- objects ---------------------------------------------------------------------------------

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    // The object is held by unique_ptr, so the returned reference stays valid when objects_ grows.
    // The new object joins the scene being staged or else the current one, whatever scene its
    // parent belongs to.
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *obj;
    // Id 0 means that nothing is being staged, so a staged scene needs a non-zero id.
    ref.sceneId_ = stagingSceneId_ ? stagingSceneId_ : currentSceneId_;
    ref.staged_ = stagingSceneId_ != 0;
    objects_.push_back(std::move(obj));
    if (parent) {
        ref.transform_.parent_ = parent;
        parent->children_.push_back(&ref.transform_);
    } else {
        roots_.push_back(&ref.transform_);
    }
    return ref;
}

void World::AddRoot(SceneObject& object) {
    roots_.push_back(&object.transform_);
}

void World::RemoveRoot(SceneObject& object) {
    std::erase(roots_, &object.transform_);
}

// The object is taken out first, so the index counts among the other roots. With roots A, B, C,
// moving A to index 5 leaves two entries, clamps to 2 and gives B, C, A.
void World::SetRootSiblingIndex(SceneObject& object, int index) {
    std::erase(roots_, &object.transform_);
    index = std::clamp(index, 0, static_cast<int>(roots_.size()));
    roots_.insert(roots_.begin() + index, &object.transform_);
}

// These lists hold plain pointers beside the owning components_ of the object. Whatever destroys a
// component must take it out of all three, as DestroyTree and DestroyComponentNow do.
void World::RegisterComponent(Component& c) {
    behaviours_.push_back(&c);
    if (auto* d = dynamic_cast<Drawable*>(&c)) drawables_.push_back(d);
    if (auto* cam = dynamic_cast<Camera*>(&c)) cameras_.push_back(cam);
}

// Brings a component to life as far as its state allows: Awake once in its lifetime, then OnEnable
// if it is enabled. May be called repeatedly; the flags are set before the hooks run, so a nested
// call does not run the same hook twice.
void World::ActivateComponent(Component& c) {
    if (c.destroyed_ || c.owner_->staged_ || !c.owner_->activeInHierarchy()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        // Awake may have destroyed the component or switched its object off; OnEnable must not
        // follow then.
        if (c.destroyed_ || !c.owner_->activeInHierarchy()) return;
    }
    if (c.enabled_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
}

// Pairs with OnEnable: a component that never got OnEnable gets no OnDisable.
void World::DeactivateComponent(Component& c) {
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

// Queues the object for FlushDestroys. The delay is in game time, so it stands still at time scale
// 0: a call at 10.0 with a delay of 0.5 falls due at 10.5. With no delay the object is marked at
// once, which hides it from the Find methods and makes further calls do nothing; with a delay it
// stays findable until then.
void World::Destroy(SceneObject* object, float delaySeconds) {
    if (!object || object->destroyRequested_) return;
    double due = time.timeAsDouble() + static_cast<double>(std::max(0.f, delaySeconds));
    if (delaySeconds <= 0.f) object->destroyRequested_ = true;
    pendingDestroys_.push_back({Ref<SceneObject>(object), due});
}

void World::Destroy(Component* component) {
    if (component) pendingComponentDestroys_.push_back(Ref<Component>(component));
}

// Frees the object before returning, so pointers and references into its subtree are dead
// afterwards.
void World::DestroyImmediate(SceneObject* object) {
    if (!object) return;
    DestroyTree(*object);
    Compact();
}

// Works in passes over the whole subtree: mark, disable, run OnDestroy, unlink, free. Hooks can
// therefore still reach other objects of the subtree, and each component has had its OnDisable
// before the first OnDestroy runs.
void World::DestroyTree(SceneObject& object) {
    // Collect the subtree, then tell every live component before anything is freed.
    std::vector<SceneObject*> subtree;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        subtree.push_back(o);
        for (Transform* c : o->transform_.children_) stack.push_back(&c->sceneObject());
    }
    for (SceneObject* o : subtree) o->destroyRequested_ = true;
    for (SceneObject* o : subtree) {
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            DeactivateComponent(*c);
        }
    }
    for (SceneObject* o : subtree) {
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            c->StopAllRoutines();
            c->CancelInvoke();
            // A component that never woke, for instance in a staged scene, gets no OnDestroy.
            if (c->awoken_) c->OnDestroy();
        }
    }
    object.transform_.DetachFromParent();
    std::unordered_set<const SceneObject*> doomed(subtree.begin(), subtree.end());
    // Slots are cleared instead of erased, so a loop running over behaviours_ by index keeps its
    // place and just meets a null. This and the two lists below must be done before objects_ is
    // erased, since the tests read the owner through each component.
    for (auto& c : behaviours_)
        if (c && doomed.count(c->owner_)) c = nullptr;
    std::erase_if(drawables_, [&](Drawable* d) { return doomed.count(&d->sceneObject()); });
    std::erase_if(cameras_, [&](Camera* cam) { return doomed.count(&cam->sceneObject()); });
    std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& o) { return doomed.count(o.get()) > 0; });
    needsCompact_ = true;
}

void World::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    DeactivateComponent(c);
    c.destroyed_ = true;
    c.StopAllRoutines();
    c.CancelInvoke();
    if (c.awoken_) c.OnDestroy();
    for (auto& b : behaviours_)
        if (b == &c) b = nullptr;
    // The casts need the live component, so they come before the erase from the owner's list,
    // which frees it. For a component of another kind the cast gives null, which matches no entry.
    std::erase(drawables_, dynamic_cast<Drawable*>(&c));
    std::erase(cameras_, dynamic_cast<Camera*>(&c));
    auto& list = c.owner_->components_;
    std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    needsCompact_ = true;
}

void World::Compact() {
    if (!needsCompact_) return;
    std::erase(behaviours_, nullptr);
    needsCompact_ = false;
}

// Copies the subtree in three steps: build all objects and components, let the components fix
// their references through the map, then wake them. A component whose Clone() gives null is left
// out. With keepWorld the root takes the original's world position and rotation, but its local
// scale is copied unchanged.
SceneObject& World::Instantiate(const SceneObject& original, Transform* parent, bool keepWorld) {
    CloneMap map;
    std::vector<Component*> created;
    // A std::function, because the lambda has to call itself for the children.
    std::function<SceneObject&(const SceneObject&, Transform*)> copy = [&](const SceneObject& src,
                                                                           Transform* under) -> SceneObject& {
        SceneObject& dst = CreateObject(src.name_, under);
        map.objects[&src] = &dst;
        dst.tag_ = src.tag_;
        dst.activeSelf_ = src.activeSelf_;
        dst.transform_.localPosition_ = src.transform_.localPosition_;
        dst.transform_.localRotation_ = src.transform_.localRotation_;
        dst.transform_.localScale_ = src.transform_.localScale_;
        for (const auto& c : src.components_) {
            if (c->destroyed_) continue;
            std::unique_ptr<Component> clone = c->Clone();
            if (!clone) continue;
            // Attach without waking: copies wake once the whole tree exists.
            clone->owner_ = &dst;
            clone->awoken_ = clone->started_ = clone->enabledCalled_ = clone->destroyed_ = false;
            Component* raw = clone.get();
            dst.components_.push_back(std::move(clone));
            RegisterComponent(*raw);
            created.push_back(raw);
        }
        for (const Transform* child : src.transform_.children_) copy(child->sceneObject(), &dst.transform_);
        return dst;
    };
    SceneObject& root = copy(original, parent);
    if (keepWorld) {
        root.transform_.SetPosition(original.transform_.position());
        root.transform_.SetRotation(original.transform_.rotation());
    }
    // Runs once the map is complete, so a reference from one part of the subtree to another can be
    // redirected to its copy whatever the order of copying.
    for (Component* c : created) c->OnCloned(map);
    for (Component* c : created)
        if (!c->owner_->staged_) ActivateComponent(*c);
    return root;
}

// ActivateScene tests this flag on roots alone, so a child is first lifted out of its parent,
// keeping its world placement.
void World::KeepAcrossLoads(SceneObject& object) {
    if (object.transform_.parent()) object.transform_.SetParent(nullptr, true);
    object.keepAcrossLoads_ = true;
}

// An object marked by Destroy counts as gone here, although it lives on until FlushDestroys.
bool World::Usable(const Component& c, bool includeInactive) {
    if (c.destroyed_ || c.owner_->staged_ || c.owner_->destroyRequested_) return false;
    return includeInactive || c.owner_->activeInHierarchy();
}

// objects_ is in creation order, so among several matches the oldest one wins.
SceneObject* World::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->staged_ && !o->destroyRequested_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (!o->staged_ && !o->destroyRequested_ && o->tag_ == tag && o->activeInHierarchy())
            out.push_back(o.get());
    return out;
}

SceneObject* World::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->staged_ && !o->destroyRequested_ && o->name_ == name && o->activeInHierarchy())
            return o.get();
    return nullptr;
}

// ---- the frame -------------------------------------------------------------------------------

void World::Frame(float realDelta, float idleSeconds) {
    activity_ = false;
    time.Advance(realDelta, idleSeconds);
    for (auto& s : services_) s->BeginFrame();

    // The UI sees the pointer first, topmost layer first.
    std::vector<ScreenLayer*> layers = screenLayers_;
    std::stable_sort(layers.begin(), layers.end(),
                     [](ScreenLayer* a, ScreenLayer* b) { return a->ScreenOrder() > b->ScreenOrder(); });
    bool pointerTaken = false;
    // A layer's handler may remove another layer, so each one from the copied list is looked up
    // again before it is called.
    for (ScreenLayer* layer : layers)
        if (std::find(screenLayers_.begin(), screenLayers_.end(), layer) != screenLayers_.end())
            layer->ProcessPointer(input, pointerTaken);
    input.SetPointerOverUI(pointerTaken);
    gestures.Step(input, pointerTaken, screen.dpi);

    if (scenes_->loading()) NoteActivity();
    // Comes before RunStarts, so components woken by this step can start and update in the same
    // frame.
    scenes_->Step();
    RunStarts();
    RunFrameHook(&Component::Update);
    RunRoutines();
    RunFrameHook(&Component::LateUpdate);
    FlushDestroys();
}

void World::RunStarts() {
    // The size is read again on each pass, so components woken by a Start get their own Start in
    // this frame as well.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (!c || c->started_ || !c->awoken_ || !c->isActiveAndEnabled() || c->owner_->staged_) continue;
        c->started_ = true;
        activity_ = true;
        c->Start();
    }
}

void World::RunFrameHook(void (Component::*hook)()) {
    // The count is fixed up front: components added by a hook are not visited in this pass. They
    // also lack their Start, which the next RunStarts gives them.
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = behaviours_[i];
        if (!c || !c->started_ || !c->isActiveAndEnabled() || c->owner_->staged_) continue;
        (c->*hook)();
    }
}

void World::RunRoutines() {
    const size_t count = behaviours_.size();
    const double now = time.timeAsDouble();
    for (size_t i = 0; i < count; ++i) {
        Component* c = behaviours_[i];
        // Tests the object, not the component's enabled flag: routines and delayed calls go on
        // while a component is disabled, but halt while its object is inactive.
        if (!c || c->destroyed_ || c->owner_->staged_ || !c->owner_->activeInHierarchy()) continue;
        if (!c->routines_.empty() && c->StepRoutines()) activity_ = true;
        // Read again, because a routine may have destroyed its own component and cleared the slot.
        c = behaviours_[i];
        if (c && !c->destroyed_ && !c->delayed_.empty() && c->RunDueCalls(now)) activity_ = true;
    }
}

void World::FlushDestroys() {
    const double now = time.timeAsDouble();
    // Destroying may queue more destroys (OnDestroy hooks): loop until none is due.
    for (int guard = 0; guard < 16; ++guard) {
        std::vector<Ref<Component>> comps;
        comps.swap(pendingComponentDestroys_);
        if (!comps.empty()) activity_ = true;
        for (auto& c : comps)
            if (Component* p = c.get()) DestroyComponentNow(*p);

        std::vector<PendingDestroy> due, later;
        for (auto& p : pendingDestroys_) (p.due <= now ? due : later).push_back(p);
        pendingDestroys_ = std::move(later);
        if (!due.empty()) activity_ = true;
        for (auto& p : due)
            if (SceneObject* o = p.object.get()) DestroyTree(*o);
        if (pendingComponentDestroys_.empty() &&
            std::none_of(pendingDestroys_.begin(), pendingDestroys_.end(),
                         [&](const PendingDestroy& p) { return p.due <= now; }))
            break;
    }
    Compact();
}

// Must mirror what Frame would run, or the loop could sleep past due work. Disabled components on
// active objects still report their scheduled calls, as RunRoutines steps them too.
FrameDue World::NextFrameDue() const {
    FrameDue due;
    scenes_->AddFrameDue(due);
    for (const auto& s : services_) s->AddFrameDue(due);
    for (const Component* c : behaviours_) {
        if (!c || c->destroyed_ || c->owner_->staged_ || !c->owner_->activeInHierarchy()) continue;
        c->AddScheduledDue(due);
        if (!c->isActiveAndEnabled()) continue;
        if (c->started_)
            c->AddFrameDue(due);
        else if (c->awoken_)
            due.Now();  // its Start
    }
    if (!pendingComponentDestroys_.empty()) due.Now();
    for (const PendingDestroy& p : pendingDestroys_)
        if (p.object.get()) due.AtGameTime(p.due);
    return due;
}

// Without a main camera the drawables and debug lines are skipped, but the screen layers are still
// drawn.
void World::Render(DrawList& out) {
    Camera* cam = Camera::Main();
    if (cam) {
        out.clearColor = cam->backgroundColor;
        // Each key is read once (a world depth walks the parents), not at every comparison. The
        // creation order makes the order total, so an unstable sort gives the one order there is;
        // a frame in which nothing changed depth finds the keys in order already.
        drawOrder_.clear();
        for (Drawable* d : drawables_)
            if (d->isActiveAndEnabled() && !d->sceneObject().staged())
                drawOrder_.push_back({d->sortingOrder, d->transform().position().z, d->creationOrder(), d});
        // Sorting order decides first, then depth. Entries (order 0, z 2), (order 1, z 9) and
        // (order 0, z 5) are drawn as z 5, z 2, z 9, so the last lies on top despite being
        // farthest away.
        auto before = [](const DrawOrderKey& a, const DrawOrderKey& b) {
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            if (a.depth != b.depth) return a.depth > b.depth;  // farther first
            return a.creationOrder < b.creationOrder;
        };
        if (!std::is_sorted(drawOrder_.begin(), drawOrder_.end(), before))
            std::sort(drawOrder_.begin(), drawOrder_.end(), before);
        for (const DrawOrderKey& k : drawOrder_) k.drawable->Draw(out, *cam);
        for (const DebugDraw::Line& l : debug.lines()) {
            Vec3 a = cam->WorldToScreenPoint(l.from), b = cam->WorldToScreenPoint(l.to);
            out.AddLine({a.x, a.y}, {b.x, b.y}, l.color);
        }
    }
    // Cleared even when there was no camera, so lines do not pile up from frame to frame.
    debug.Clear();
    out.MarkLinesHere();
    std::vector<ScreenLayer*> layers = screenLayers_;
    // Ascending, the reverse of the pointer order in Frame: the layer drawn last, on top, is the
    // one asked first.
    std::stable_sort(layers.begin(), layers.end(),
                     [](ScreenLayer* a, ScreenLayer* b) { return a->ScreenOrder() < b->ScreenOrder(); });
    for (ScreenLayer* layer : layers) layer->DrawScreen(out);
}

// Null and repeated layers are ignored, so a layer is drawn once a frame. The pointer is not
// owned; a layer has to be removed before it dies.
void World::AddScreenLayer(ScreenLayer* layer) {
    if (layer && std::find(screenLayers_.begin(), screenLayers_.end(), layer) == screenLayers_.end())
        screenLayers_.push_back(layer);
}

void World::RemoveScreenLayer(ScreenLayer* layer) {
    std::erase(screenLayers_, layer);
}

// Components that fn itself adds are not visited, and disabled, inactive or staged ones are passed
// over.
void World::ForEachComponent(const std::function<void(Component&)>& fn) {
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = behaviours_[i];
        if (c && c->isActiveAndEnabled() && !c->owner_->staged_) fn(*c);
    }
}

void World::NotifyQuit() {
    ForEachComponent([](Component& c) { c.OnApplicationQuit(); });
}
void World::NotifyPause(bool paused) {
    ForEachComponent([paused](Component& c) { c.OnApplicationPause(paused); });
}
void World::NotifyFocus(bool focused) {
    ForEachComponent([focused](Component& c) { c.OnApplicationFocus(focused); });
}

// ---- scene changes ---------------------------------------------------------------------------

void World::BeginStaging(int sceneId) {
    stagingSceneId_ = sceneId;
}
void World::EndStaging() {
    stagingSceneId_ = 0;
}

// Swaps scenes: destroys the old roots, unhides the staged objects, then wakes them.
void World::ActivateScene(int sceneId) {
    // The old scene goes, except what is kept across loads.
    std::vector<Transform*> roots = roots_;
    for (Transform* r : roots) {
        SceneObject& o = r->sceneObject();
        if (o.keepAcrossLoads_ || o.sceneId_ == sceneId) continue;
        DestroyTree(o);
    }
    std::vector<std::unique_ptr<SceneObject>>& all = objects_;
    // The whole scene is unhidden before the first Awake, so an Awake can find any active object
    // of the new scene by name or tag.
    for (auto& o : all)
        if (o->sceneId_ == sceneId) o->staged_ = false;
    // Set before waking, so that objects created in an Awake outside staging belong to the new
    // scene.
    currentSceneId_ = sceneId;
    Compact();
    // Wake the new scene's components in creation order.
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = behaviours_[i];
        if (c && c->owner_->sceneId_ == sceneId && !c->awoken_) ActivateComponent(*c);
    }
}

}  // namespace tessaro
