/*
 * Scenes are registered as coroutines that create objects, then loaded at once, in the background
 * or by a wrong name or index. The background test steps frame by frame to show that the old scene
 * stays until the new one is built and allowed to take over.
 */
#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"

using namespace tessaro;
using tessaro::test::HeadlessWorld;

namespace {

SceneBuildRoutine BuildSlow(World& w, int steps) {
    for (int i = 0; i < steps; ++i) {
        w.CreateObject("part" + std::to_string(i));
        // With five steps this reports 0.2, 0.4 and so on up to 1, handing control back after each
        // object.
        co_yield static_cast<float>(i + 1) / static_cast<float>(steps);
    }
}

// The name is taken by value so that the coroutine owns it; a reference could dangle if the body
// runs after the caller's temporary is gone.
SceneBuildRoutine BuildNamed(World& w, std::string name) {
    w.CreateObject(std::move(name));
    co_return;
}

}  // namespace

TEST(Scenes, BackgroundLoadHoldsAtExactlyPointNineUntilActivationIsAllowed) {
    HeadlessWorld hw;
    World& w = hw.world();
    w.scenes().AddScene("First", [](World& world) { return BuildNamed(world, "old"); });
    w.scenes().AddScene("Slow", [](World& world) { return BuildSlow(world, 5); });
    w.scenes().LoadSceneNow(0);
    SceneObject& kept = w.CreateObject("kept");
    w.KeepAcrossLoads(kept);

    w.scenes().asyncBudgetSeconds = 0.f;  // one builder step per frame
    auto op = w.scenes().LoadSceneAsync("Slow");
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    float last = 0.f;
    // Four frames build at most four of the five parts, so the progress must still be short of
    // 0.9.
    for (int i = 0; i < 4; ++i) {
        hw.Step();
        EXPECT_GE(op->progress(), last);
        last = op->progress();
        EXPECT_LT(op->progress(), 0.9f);
        EXPECT_NE(w.Find("old"), nullptr) << "the old scene runs while the new one builds";
        EXPECT_EQ(w.Find("part0"), nullptr) << "objects of a scene being built are not found";
    }
    hw.Step(5);
    EXPECT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    op->allowSceneActivation = true;
    hw.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.f);
    EXPECT_EQ(w.Find("old"), nullptr);
    EXPECT_NE(w.Find("part4"), nullptr);
    EXPECT_NE(w.Find("kept"), nullptr);
    EXPECT_EQ(w.scenes().activeBuildIndex(), 1);
}

TEST(Scenes, UnknownSceneIsAnErrorAndLoadsNothing) {
    HeadlessWorld hw;
    hw.world().scenes().LoadScene("Nowhere");
    hw.world().scenes().LoadScene(7);
    EXPECT_TRUE(hw.LogContains(LogLevel::Error, "Nowhere"));
    EXPECT_FALSE(hw.world().scenes().loading());
}
