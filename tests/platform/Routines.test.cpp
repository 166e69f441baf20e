/*
 * Runs coroutines and delayed calls on a component in a headless world and counts what happened
 * after stepping its clock by frames or seconds. The small routines report through plain ints
 * owned by the test, which must outlive them. The last test checks that programming errors end the
 * process, using death tests that run the failing statement in a child process.
 */
#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "platform/Assert.hpp"
#include "platform/Ref.hpp"
#include "platform/SceneObject.hpp"

using namespace tessaro;
using tessaro::test::HeadlessWorld;

namespace {

// Adds nothing of its own: routines and delayed calls are started on a component, so the tests
// need one.
struct Host : Component {};

FrameRoutine WaitGame(float s, int* stage) {
    *stage = 1;
    co_await WaitForSeconds(s);
    *stage = 2;
}

FrameRoutine WaitReal(float s, int* stage) {
    *stage = 1;
    co_await WaitForRealSeconds(s);
    *stage = 2;
}

// Each step appends a decimal digit, so the number records the order: 1 here, 12 after the next
// frame, and 123 once the parent goes on.
FrameRoutine Child(int* log) {
    *log = *log * 10 + 1;
    co_await NextFrame();
    *log = *log * 10 + 2;
}

FrameRoutine Parent(int* log) {
    FrameRoutine c = Child(log);
    co_await std::move(c);
    *log = *log * 10 + 3;
}

FrameRoutine Counting(int* frames) {
    for (;;) {
        ++*frames;
        co_await NextFrame();
    }
}

}  // namespace

TEST(Routines, RunAtOnceUpToTheirFirstWait) {
    HeadlessWorld hw;
    Host& h = hw.world().CreateObject("h").AddComponent<Host>();
    int stage = 0;
    h.StartRoutine(WaitGame(0.5f, &stage));
    EXPECT_EQ(stage, 1);
}

TEST(Routines, GameTimeWaitsStandStillAtTimeScaleZeroWhileRealTimeWaitsGoOn) {
    HeadlessWorld hw;
    Host& h = hw.world().CreateObject("h").AddComponent<Host>();
    int game = 0, real = 0;
    bool called = false;
    h.StartRoutine(WaitGame(0.5f, &game));
    h.StartRoutine(WaitReal(0.5f, &real));
    h.Invoke("Call", 0.5f, [&] { called = true; });

    hw.world().time.SetTimeScale(0.f);
    // Two seconds are far beyond the 0.5 asked for, yet at scale 0 no game time passes.
    hw.StepSeconds(2.f);
    EXPECT_EQ(game, 1);
    EXPECT_FALSE(called);
    EXPECT_EQ(real, 2);

    hw.world().time.SetTimeScale(1.f);
    // 0.6 is enough only because the game waits still need no more than their full 0.5.
    hw.StepSeconds(0.6f);
    EXPECT_EQ(game, 2);
    EXPECT_TRUE(called);
}

TEST(Routines, NestedRoutineRunsInPlace) {
    HeadlessWorld hw;
    Host& h = hw.world().CreateObject("h").AddComponent<Host>();
    int log = 0;
    h.StartRoutine(Parent(&log));
    EXPECT_EQ(log, 1);
    hw.Step();
    // The parent goes on in the same frame in which the child ends; returning costs no extra
    // frame.
    EXPECT_EQ(log, 123);
    EXPECT_EQ(h.runningRoutineCount(), 0);
}

TEST(Routines, StopWithTheirOwner) {
    HeadlessWorld hw;
    SceneObject& o = hw.world().CreateObject("h");
    Host& h = o.AddComponent<Host>();
    int frames = 0;
    h.StartRoutine(Counting(&frames));
    hw.Step(3);
    // One count on starting and one for each of three frames.
    EXPECT_EQ(frames, 4);
    o.SetActive(false);
    hw.Step(3);
    EXPECT_EQ(frames, 4) << "an inactive object runs no routines";
    o.SetActive(true);
    h.StartRoutine(Counting(&frames));
    hw.world().Destroy(&o);
    hw.Step(3);
    // Starting counts at once, 4 to 5, and just one more count may follow. A routine that outlived
    // its object would reach 8.
    EXPECT_EQ(frames, 6);
}

TEST(Routines, DelayedCallsByNameAndCancel) {
    HeadlessWorld hw;
    Host& h = hw.world().CreateObject("h").AddComponent<Host>();
    int hits = 0;
    h.RegisterInvokable("ShowHint", [&] { ++hits; });
    h.Invoke("ShowHint", 1.f);
    EXPECT_TRUE(h.IsInvoking("ShowHint"));
    hw.StepSeconds(0.9f);
    EXPECT_EQ(hits, 0);
    // 0.9 + 0.2 passes the one second, so the call is due now, and once only.
    hw.StepSeconds(0.2f);
    EXPECT_EQ(hits, 1);
    h.Invoke("ShowHint", 1.f);
    h.CancelInvoke("ShowHint");
    hw.StepSeconds(2.f);
    EXPECT_EQ(hits, 1);
    // A name nothing registered is a typo in the caller: it stops the program, in every build.
    EXPECT_DEATH(h.Invoke("Missing", 0.f), "Invoke: no method named Missing on h");
}

// The program's own checks stay on in the builds players get, where assert() is compiled out.
TEST(ProgrammerErrors, StopTheProgramInEveryBuildType) {
#ifndef NDEBUG
    GTEST_SKIP() << "meant for a build with NDEBUG (RelWithDebInfo, Release)";
#endif
    EXPECT_DEATH(TESSARO_ASSERT(1 + 1 == 3, "arithmetic broke"), "programmer error: arithmetic broke");
    HeadlessWorld hw;
    // The first world is still alive here, which is what makes the second one an error.
    EXPECT_DEATH({ HeadlessWorld second; }, "only one World at a time");
    // A Ref that never had a target stops with the same message as one whose target is gone.
    Ref<SceneObject> never;
    EXPECT_DEATH(static_cast<void>(never->name()), "Ref used after its target was destroyed");
}
