/*
 * Drives coroutines that wait across frames. An awaiter records in the routine's promise what it
 * waits for, and Step, given the frame's clocks, resumes the routine once that has come; Begin
 * makes the first resume. An awaited routine that does not finish at once becomes a child held by
 * the awaiting promise, so Step and AddFrameDue walk down that chain to the innermost routine.
 */
#include "platform/FrameRoutine.hpp"

#include <cstdio>
#include <exception>

#include "platform/World.hpp"

namespace tessaro {

void FrameRoutine::promise_type::unhandled_exception() noexcept {
    std::fputs("tessaro: an exception escaped a frame routine\n", stderr);
    std::terminate();
}

FrameRoutine::promise_type::~promise_type() {
    // Destroying a suspended routine takes its nested routine with it, and so on down the chain.
    // Step empties `child` after destroying it, or it would be destroyed a second time here.
    if (child) child.destroy();
}

namespace {
int CurrentFrame() {
    return World::Get().time.frameCount();
}
}  // namespace

bool FrameRoutine::ChildAwaiter::await_suspend(Handle awaiting) {
    // The awaiter gives up ownership here: the handle is either destroyed below or handed to the
    // awaiting promise.
    Handle c = routine.release();
    // The child runs at once, like a routine that was just started.
    bool running = Begin(c, CurrentFrame());
    if (!running) {
        c.destroy();
        return false;  // finished without waiting: continue the awaiting routine now
    }
    awaiting.promise().wait = WaitKind::Child;
    awaiting.promise().child = c;
    return true;
}

bool FrameRoutine::Begin(Handle h, int frame) {
    // Set before the resume, because the body's first co_await writes its own wait over these
    // fields.
    h.promise().wait = WaitKind::None;
    h.promise().frameArmed = frame;
    h.resume();
    return !h.done();
}

bool FrameRoutine::Step(Handle h, double gameTime, double realTime, int frame, bool* resumed) {
    if (h.done()) return false;
    promise_type& p = h.promise();
    bool ready = false;
    switch (p.wait) {
        case WaitKind::None:
        case WaitKind::NextFrame:
            ready = frame > p.frameArmed;
            break;
        case WaitKind::GameTime:
            ready = frame > p.frameArmed && gameTime >= p.until;
            break;
        case WaitKind::RealTime:
            ready = frame > p.frameArmed && realTime >= p.until;
            break;
        case WaitKind::Condition:
            // An empty condition counts as met, since calling an empty std::function throws.
            ready = frame > p.frameArmed && (!p.condition || p.condition());
            break;
        case WaitKind::Child: {
            bool childRunning = Step(p.child, gameTime, realTime, frame, resumed);
            if (childRunning) return true;
            p.child.destroy();
            p.child = {};
            // No frame check for the parent: when the child ends, the parent goes on in the same
            // frame.
            ready = true;
            break;
        }
    }
    if (!ready) return true;
    // The old wait is cleared before the resume; clearing it afterwards would wipe the wait that
    // the body has just set.
    p.wait = WaitKind::None;
    p.condition = nullptr;
    p.frameArmed = frame;
    if (resumed) *resumed = true;
    h.resume();
    return !h.done();
}

void FrameRoutine::AddFrameDue(Handle h, FrameDue& due) {
    if (!h || h.done()) return;
    const promise_type& p = h.promise();
    switch (p.wait) {
        case WaitKind::GameTime:
            due.AtGameTime(p.until);
            return;
        case WaitKind::RealTime:
            due.AtRealTime(p.until);
            return;
        case WaitKind::Child:
            AddFrameDue(p.child, due);
            return;
        case WaitKind::None:
        case WaitKind::NextFrame:
        case WaitKind::Condition:
            due.Now();
            return;
    }
}

void NextFrame::await_suspend(FrameRoutine::Handle h) const {
    h.promise().wait = FrameRoutine::WaitKind::NextFrame;
    h.promise().frameArmed = CurrentFrame();
}

void WaitForSeconds::await_suspend(FrameRoutine::Handle h) const {
    h.promise().wait = FrameRoutine::WaitKind::GameTime;
    // The deadline is fixed when the wait starts: 0.5 seconds awaited at game time 12.0 ends on
    // the first later frame whose game time is at least 12.5. Zero seconds still waits for the
    // next frame.
    h.promise().until = World::Get().time.timeAsDouble() + static_cast<double>(seconds);
    h.promise().frameArmed = CurrentFrame();
}

void WaitForRealSeconds::await_suspend(FrameRoutine::Handle h) const {
    h.promise().wait = FrameRoutine::WaitKind::RealTime;
    h.promise().until = World::Get().time.realtimeAsDouble() + static_cast<double>(seconds);
    h.promise().frameArmed = CurrentFrame();
}

void WaitUntil::await_suspend(FrameRoutine::Handle h) {
    h.promise().wait = FrameRoutine::WaitKind::Condition;
    h.promise().condition = std::move(condition);
    h.promise().frameArmed = CurrentFrame();
}

void WaitWhile::await_suspend(FrameRoutine::Handle h) {
    h.promise().wait = FrameRoutine::WaitKind::Condition;
    auto c = std::move(condition);
    // Step resumes on a condition that turns true, so the caller's condition is wrapped in its
    // negation.
    h.promise().condition = [c = std::move(c)] { return !c(); };
    h.promise().frameArmed = CurrentFrame();
}

}  // namespace tessaro
