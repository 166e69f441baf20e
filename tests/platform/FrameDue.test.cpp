// When the world next needs a frame while nothing moves, and how a slept stretch counts on the
// clocks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HeadlessWorld.hpp"
#include "platform/SceneObject.hpp"

using namespace tessaro;
using tessaro::test::HeadlessWorld;

namespace {

// Does nothing by itself; it gives routines and delayed calls an owner in the world.
struct Host : Component {};

// The stage is written through the pointer when the wait ends, so the variable must outlive the
// routine.
FrameRoutine WaitGame(float s, int* stage) {
    *stage = 1;
    co_await WaitForSeconds(s);
    *stage = 2;
}

FrameRoutine WaitReal(float s) {
    co_await WaitForRealSeconds(s);
}

// Wants each frame as it comes, so the world can never sleep while it runs.
FrameRoutine Forever() {
    for (;;) co_await NextFrame();
}

// The moment a condition turns true cannot be computed ahead, so it has to be tested on every
// frame.
FrameRoutine Until(bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
}

FrameRoutine Nested(float s) {
    // Kept in this routine's own frame, which stays suspended while the child runs, so the child's
    // pointer to it remains good.
    int stage = 0;
    FrameRoutine child = WaitGame(s, &stage);
    co_await std::move(child);
}

// Acts on a clock of its own: says so through AddFrameDue.
struct Alarm : Component {
    // A moment on the world's real-time clock, not a delay: the case that uses it adds 3 seconds
    // to the current reading.
    double at = 0.0;
    void AddFrameDue(FrameDue& due) const override { due.AtRealTime(at); }
};

struct DueCase {
    const char* name;
    float timeScale;
    // Sets the world up one frame in; returns the seconds expected until the next frame.
    std::function<double(World&, Host&)> arrange;
};

class NextFrameDue : public ::testing::TestWithParam<DueCase> {};

constexpr double kNever = FrameDue::kNever;

TEST_P(NextFrameDue, IsTheEarliestWaitOnItsOwnClock) {
    HeadlessWorld hw;
    Host& host = hw.world().CreateObject("host").AddComponent<Host>();
    // Lets the host start. A component that has not started asks for a frame at once, which would
    // turn the other answers into 0.
    hw.Step();
    hw.world().time.SetTimeScale(GetParam().timeScale);
    // Runs after the time scale is set, and must come before the question below, since it is what
    // puts the waits into the world.
    const double expected = GetParam().arrange(hw.world(), host);
    const double seconds = hw.world().SecondsUntilNextFrame();
    // kNever is a marker and is compared exactly; the tolerance is only for real durations.
    if (expected == kNever)
        EXPECT_EQ(seconds, kNever);
    else
        EXPECT_NEAR(seconds, expected, 1e-6);
}

// The case functions return before their routines go on, so what a routine points to cannot be a
// local of theirs.
int gStage = 0;
bool gFlag = false;

INSTANTIATE_TEST_SUITE_P(Cases, NextFrameDue,
                         ::testing::Values(DueCase{"NothingWaits", 1.f, [](World&, Host&) { return kNever; }},
                                           DueCase{"TwoSecondsOfGameTime", 1.f,
                                                   [](World&, Host& h) {
                                                       h.StartRoutine(WaitGame(2.f, &gStage));
                                                       return 2.0;
                                                   }},
                                           DueCase{"GameTimeAtHalfSpeed", 0.5f,
                                                   [](World&, Host& h) {
                                                       h.StartRoutine(WaitGame(2.f, &gStage));
                                                       // Two seconds of game time at half speed take 2 /
                                                       // 0.5 = 4 seconds of waiting.
                                                       return 4.0;
                                                   }},
                                           DueCase{"GameTimeWhilePaused", 0.f,
                                                   [](World&, Host& h) {
                                                       h.StartRoutine(WaitGame(2.f, &gStage));
                                                       h.Invoke("Later", 1.f, [] {});
                                                       // At scale 0 game time stands still, so neither the
                                                       // routine nor the delayed call ever falls due.
                                                       return kNever;
                                                   }},
                                           DueCase{"RealTimeWhilePaused", 0.f,
                                                   [](World&, Host& h) {
                                                       h.StartRoutine(WaitReal(1.5f));
                                                       // Real time runs on during a pause, so the zero
                                                       // scale does not lengthen this wait.
                                                       return 1.5;
                                                   }},
                                           DueCase{"ANestedRoutine", 1.f,
                                                   [](World&, Host& h) {
                                                       h.StartRoutine(Nested(2.5f));
                                                       return 2.5;
                                                   }},
                                           DueCase{"TheEarliestOfSeveral", 1.f,
                                                   [](World& w, Host& h) {
                                                       h.StartRoutine(WaitGame(2.f, &gStage));
                                                       h.Invoke("Soon", 0.75f, [] {});
                                                       w.Destroy(&w.CreateObject("doomed"), 1.25f);
                                                       // The routine is due in 2 seconds, the destroy in
                                                       // 1.25 and the call in 0.75; the smallest decides.
                                                       return 0.75;
                                                   }},
                                           DueCase{"ADelayedDestroy", 1.f,
                                                   [](World& w, Host&) {
                                                       w.Destroy(&w.CreateObject("doomed"), 1.25f);
                                                       return 1.25;
                                                   }},
                                           DueCase{"AComponentYetToStart", 1.f,
                                                   [](World& w, Host&) {
                                                       // Its own clock asks for nothing, which shows that
                                                       // the frame due at once comes from the pending
                                                       // start.
                                                       w.CreateObject("alarm").AddComponent<Alarm>().at =
                                                           kNever;
                                                       return 0.0;
                                                   }},
                                           DueCase{"AComponentsOwnClock", 1.f,
                                                   [](World& w, Host& h) {
                                                       w.CreateObject("alarm").AddComponent<Alarm>().at =
                                                           w.time.realtimeAsDouble() + 3.0;
                                                       h.StartRoutine(WaitGame(5.f, &gStage));
                                                       // Half a second of the alarm's three passes here,
                                                       // leaving 2.5. The routine's longer wait stays
                                                       // behind it.
                                                       w.Frame(0.5f);  // the alarm starts
                                                       return 2.5;
                                                   }},
                                           DueCase{"ARoutineOnEveryFrame", 1.f,
                                                   [](World&, Host& h) {
                                                       h.StartRoutine(Forever());
                                                       return 0.0;
                                                   }},
                                           DueCase{"ACondition", 1.f,
                                                   [](World&, Host& h) {
                                                       h.StartRoutine(Until(&gFlag));
                                                       return 0.0;
                                                   }},
                                           DueCase{"AnInactiveObjectsRoutine", 1.f,
                                                   [](World&, Host& h) {
                                                       h.StartRoutine(WaitGame(2.f, &gStage));
                                                       h.sceneObject().SetActive(false);
                                                       // A wait on an inactive object must not wake the
                                                       // world, although its time is running out.
                                                       return kNever;
                                                   }}),
                         [](const ::testing::TestParamInfo<DueCase>& param) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(param.param.name);
                         });

TEST(SleepingLoop, ASleepCountsInFullOnTheClocksWhileALongBusyFrameIsStillHeldBack) {
    HeadlessWorld hw;
    World& w = hw.world();
    Host& host = w.CreateObject("host").AddComponent<Host>();
    int stage = 0;
    bool called = false;
    host.StartRoutine(WaitGame(2.f, &stage));
    host.Invoke("Call", 2.f, [&] { called = true; });
    hw.Step();

    // The loop sleeps until the routine is due and wakes a little after: one frame runs it.
    const double due = w.SecondsUntilNextFrame();
    // The step above has already used up one frame of the two seconds.
    EXPECT_NEAR(due, 2.0 - hw.frameStep(), 1e-6);
    double before = w.time.timeAsDouble();
    // The first number is all the time that passed, the second the part spent asleep. Here only
    // 0.01 seconds were awake, so nothing is cut off and the full due + 0.02 reaches the clocks.
    w.Frame(static_cast<float>(due) + 0.02f, static_cast<float>(due) + 0.01f);
    EXPECT_EQ(stage, 2);
    EXPECT_TRUE(called);
    EXPECT_NEAR(w.time.timeAsDouble() - before, due + 0.02, 1e-6);
    EXPECT_NEAR(w.time.deltaTime(), due + 0.02, 1e-6);

    // A stall that was no sleep still counts as a third of a second; the sleep beside it in full,
    // on game time at its scale and on real time as it passed.
    w.time.SetTimeScale(0.5f);
    before = w.time.timeAsDouble();
    const double realBefore = w.time.realtimeAsDouble();
    // Of 10 seconds, 4 were slept and 6 were a stall. The stall shrinks to kMaxDeltaTime and the
    // sleep is added whole; game time gets half of that sum, while real time moves by the full 10.
    w.Frame(10.f, 4.f);
    EXPECT_NEAR(w.time.unscaledDeltaTime(), Time::kMaxDeltaTime + 4.f, 1e-5);
    EXPECT_NEAR(w.time.timeAsDouble() - before, 0.5 * (Time::kMaxDeltaTime + 4.0), 1e-5);
    EXPECT_NEAR(w.time.realtimeAsDouble() - realBefore, 10.0, 1e-6);
    // With no sleep given, all 10 seconds are a stall and only the maximum step counts.
    w.Frame(10.f);
    EXPECT_NEAR(w.time.unscaledDeltaTime(), Time::kMaxDeltaTime, 1e-6);
}

TEST(SleepingLoop, AFrameIsActiveWhenItRanScheduledWork) {
    HeadlessWorld hw;
    World& w = hw.world();
    Host& host = w.CreateObject("host").AddComponent<Host>();
    hw.Step();
    EXPECT_TRUE(w.lastFrameActive()) << "the host started";
    hw.Step();
    EXPECT_FALSE(w.lastFrameActive());

    int stage = 0;
    // The wait has to be longer than one step, or the routine would already go on in the frame
    // that is expected to be idle.
    host.StartRoutine(WaitGame(0.05f, &stage));
    hw.Step();
    EXPECT_FALSE(w.lastFrameActive()) << "waiting is no work";
    // The flag tells only of the latest frame, so stepping must end on the very frame that brings
    // the stage to 2.
    hw.StepUntil([&] { return stage == 2; });
    EXPECT_TRUE(w.lastFrameActive()) << "the routine went on";

    // Even with no delay the call is left to the next frame. It runs once, which is why the step
    // after that is idle again.
    host.Invoke("Call", 0.f, [] {});
    hw.Step();
    EXPECT_TRUE(w.lastFrameActive()) << "a delayed call";
    hw.Step();
    EXPECT_FALSE(w.lastFrameActive());

    // No component is added to this object, so it is the destroy, not a start, that makes the
    // frame active.
    w.Destroy(&w.CreateObject("doomed"));
    hw.Step();
    EXPECT_TRUE(w.lastFrameActive()) << "a destroy";
}

}  // namespace
