/*
 * Keeps a component's routines and delayed calls, and tells the World when the enabled flag
 * changes. Routines sit in slots that are first marked stopped and then destroyed by
 * DestroyStoppedRoutines once they are not executing, which lets a routine stop itself. Delayed
 * calls wait in an unsorted list from which RunDueCalls picks the earliest. Both kinds of callback
 * may change these lists while they are being worked through, and much of the order of steps here
 * exists for that.
 */
#include "platform/Component.hpp"

#include <algorithm>

#include "platform/Assert.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {

// An object without an entry gives null, so a caller can tell it was not copied.
SceneObject* CloneMap::Map(const SceneObject* original) const {
    auto it = objects.find(original);
    return it == objects.end() ? nullptr : it->second;
}

// StartRoutine released the handles from their FrameRoutine objects, so the slots own them and
// must destroy them here.
Component::~Component() {
    for (auto& slot : routines_)
        if (slot->handle) slot->handle.destroy();
}

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name();
}
World& Component::world() const {
    return owner_->world();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an owner only the flag is stored, as world() goes through the owner.
    if (!owner_) return;
    if (enabled)
        world().ActivateComponent(*this);
    else
        world().DeactivateComponent(*this);
}

int Component::StartRoutine(FrameRoutine routine) {
    // 0 means not started; real ids begin at 1.
    if (!routine.valid() || destroyed_ || !owner_ || !owner_->activeInHierarchy()) return 0;
    auto slot = std::make_unique<RoutineSlot>();
    slot->id = nextRoutineId_++;
    slot->handle = routine.release();
    // The slot lives on the heap, so this pointer stays good if the routine starts another one and
    // the vector grows. The running flag keeps the slot from being erased if the routine stops
    // itself before its first wait.
    RoutineSlot* raw = slot.get();
    routines_.push_back(std::move(slot));
    raw->running = true;
    bool alive = FrameRoutine::Begin(raw->handle, world().time.frameCount());
    raw->running = false;
    // Read before the cleanup below, which may free the slot. A routine that has already finished
    // still returns its id, and stopping that id does nothing.
    int id = raw->id;
    if (!alive || raw->stopped) {
        raw->stopped = true;
        DestroyStoppedRoutines();
    }
    return id;
}

void Component::StopRoutine(int id) {
    for (auto& slot : routines_)
        if (slot->id == id) slot->stopped = true;
    DestroyStoppedRoutines();
}

void Component::StopAllRoutines() {
    for (auto& slot : routines_) slot->stopped = true;
    DestroyStoppedRoutines();
}

int Component::runningRoutineCount() const {
    return static_cast<int>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->stopped; }));
}

void Component::DestroyStoppedRoutines() {
    // A routine that is executing right now is destroyed after it suspends.
    for (auto& slot : routines_) {
        // Destroying a coroutine that is not suspended is undefined behaviour, so a running one
        // keeps its slot until a later cleanup.
        if (slot->stopped && !slot->running && slot->handle) {
            slot->handle.destroy();
            slot->handle = {};
        }
    }
    std::erase_if(routines_, [](const auto& s) { return !s->handle; });
}

bool Component::StepRoutines() {
    const double gameTime = world().time.timeAsDouble();
    const double realTime = world().time.realtimeAsDouble();
    const int frame = world().time.frameCount();
    // Routines started during this step wait for the next frame: walk only the ones present now.
    const size_t count = routines_.size();
    bool resumed = false;
    // The second bound is needed because a routine may stop others, which shrinks the vector
    // during the walk.
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        RoutineSlot* slot = routines_[i].get();
        if (slot->stopped || !slot->handle) continue;
        // Tested before each routine, since the previous one may have destroyed the component or
        // deactivated its object.
        if (destroyed_ || !owner_->activeInHierarchy()) break;
        slot->running = true;
        bool alive = FrameRoutine::Step(slot->handle, gameTime, realTime, frame, &resumed);
        slot->running = false;
        if (!alive) slot->stopped = true;
    }
    DestroyStoppedRoutines();
    return resumed;
}

void Component::AddScheduledDue(FrameDue& due) const {
    for (const auto& slot : routines_)
        if (!slot->stopped && slot->handle) FrameRoutine::AddFrameDue(slot->handle, due);
    for (const DelayedCall& call : delayed_) due.AtGameTime(call.due);
}

void Component::RegisterInvokable(std::string name, std::function<void()> fn) {
    invokables_[std::move(name)] = std::move(fn);
}

void Component::Invoke(const std::string& name, float delaySeconds) {
    auto it = invokables_.find(name);
    TESSARO_ASSERT(it != invokables_.end(), "Invoke: no method named " + name + " on " + this->name());
    // The function is copied into the call, so registering the name again does not change calls
    // already queued.
    Invoke(name, delaySeconds, it->second);
}

void Component::Invoke(const std::string& name, float delaySeconds, std::function<void()> fn) {
    // A negative delay counts as 0, making the call due at the current game time.
    double due = world().time.timeAsDouble() + static_cast<double>(std::max(0.f, delaySeconds));
    delayed_.push_back({name, due, delayedOrder_++, std::move(fn)});
}

void Component::CancelInvoke(const std::string& name) {
    std::erase_if(delayed_, [&](const DelayedCall& d) { return d.name == name; });
}

void Component::CancelInvoke() {
    delayed_.clear();
}

bool Component::IsInvoking(const std::string& name) const {
    return std::any_of(delayed_.begin(), delayed_.end(),
                       [&](const DelayedCall& d) { return d.name == name; });
}

bool Component::RunDueCalls(double gameTime) {
    // Calls are taken one at a time: a call may add or cancel others.
    for (bool ran = false;; ran = true) {
        // Finds the earliest due call, with the order of queueing breaking ties. At game time 2,
        // calls queued as A due 2.0, B due 1.5 and C due 1.5 run as B, C, A.
        auto best = delayed_.end();
        for (auto it = delayed_.begin(); it != delayed_.end(); ++it)
            if (it->due <= gameTime && (best == delayed_.end() || it->due < best->due ||
                                        (it->due == best->due && it->order < best->order)))
                best = it;
        if (best == delayed_.end()) return ran;
        // The function is moved out and its entry erased before it runs, because the call may add
        // to or clear delayed_ and make the iterator invalid. The search then starts afresh, so a
        // newly queued call that is already due runs in this same pass.
        std::function<void()> fn = std::move(best->fn);
        delayed_.erase(best);
        if (fn) fn();
        // A call that destroyed the component ends the pass, and the calls still waiting are not
        // run.
        if (destroyed_) return true;
    }
}

}  // namespace tessaro
