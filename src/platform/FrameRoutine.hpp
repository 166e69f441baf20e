#pragma once
// FrameRoutine: a C++20 coroutine resumed by the frame loop. A component starts it with
// StartRoutine; it runs at once up to its first co_await and is then resumed once per frame when
// what it waits for has come. Awaitables: NextFrame, WaitForSeconds (game time, stands still at
// time scale 0), WaitForRealSeconds, WaitUntil / WaitWhile (a condition), and another FrameRoutine.
//
// g++ 12 miscompiles two patterns: never write co_await inside an if/while/switch condition
// (name the result first), and never build a braced aggregate or a copying lambda inside the
// co_await operand (name the awaitable first). The awaiters here have user-declared constructors.
#include <functional>
#include <utility>

#include "platform/Coroutine.hpp"
#include "platform/FrameDue.hpp"

namespace tessaro {

class FrameRoutine {
  public:
    enum class WaitKind { None, NextFrame, GameTime, RealTime, Condition, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0.0;                         // GameTime / RealTime: the clock value to reach
        std::function<bool()> condition;            // Condition: resume when it returns true
        std::coroutine_handle<promise_type> child;  // Child: a nested routine run in place
        int frameArmed = -1;  // frame on which the wait began (never resume the same frame)

        FrameRoutine get_return_object() {
            return FrameRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
        ~promise_type();
    };
    using Handle = std::coroutine_handle<promise_type>;

    FrameRoutine() = default;
    explicit FrameRoutine(Handle h) : handle_(h) {}
    FrameRoutine(FrameRoutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    FrameRoutine& operator=(FrameRoutine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    FrameRoutine(const FrameRoutine&) = delete;
    FrameRoutine& operator=(const FrameRoutine&) = delete;
    ~FrameRoutine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle release() { return std::exchange(handle_, {}); }
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    // Awaiting a routine runs it in place of the awaiting one until it ends.
    struct ChildAwaiter;
    friend ChildAwaiter operator co_await(FrameRoutine&& r);

    // Resumes the routine (or its innermost child) if what it waits for has come, and then sets
    // `resumed` when given. Returns true while the routine is still running.
    static bool Step(Handle h, double gameTime, double realTime, int frame, bool* resumed = nullptr);
    // When what the routine (or its innermost child) waits for can come: the clock moment of a
    // wait for seconds, the next frame for anything else (a condition is tried every frame).
    static void AddFrameDue(Handle h, FrameDue& due);
    // Runs the routine up to its first wait. Returns true while it is still running.
    static bool Begin(Handle h, int frame);

  private:
    Handle handle_;
};

struct FrameRoutine::ChildAwaiter {
    explicit ChildAwaiter(FrameRoutine&& r) : routine(std::move(r)) {}
    bool await_ready() const noexcept { return routine.done(); }
    bool await_suspend(Handle awaiting);
    void await_resume() noexcept {}
    FrameRoutine routine;
};
inline FrameRoutine::ChildAwaiter operator co_await(FrameRoutine&& r) {
    return FrameRoutine::ChildAwaiter(std::move(r));
}

// Resume on the next frame.
struct NextFrame {
    NextFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameRoutine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resume once `seconds` of game time have passed (stands still while the time scale is 0).
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameRoutine::Handle h) const;
    void await_resume() const noexcept {}
    float seconds;
};

// Resume once `seconds` of real time have passed, whatever the time scale.
struct WaitForRealSeconds {
    explicit WaitForRealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameRoutine::Handle h) const;
    void await_resume() const noexcept {}
    float seconds;
};

// Resume on the first frame on which the condition holds (checked from the next frame on).
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameRoutine::Handle h);
    void await_resume() const noexcept {}
    std::function<bool()> condition;
};

struct WaitWhile {
    explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameRoutine::Handle h);
    void await_resume() const noexcept {}
    std::function<bool()> condition;
};

}  // namespace tessaro
