#include "frontend/Splash.hpp"

#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "ui/UiBuilders.hpp"

namespace tessaro {
namespace {

using test::HeadlessWorld;

constexpr float kStep = 0.05f;

struct SplashRun {
    float peakAlpha = 0.f;
    float opaqueFrom = -1.f, opaqueUntil = -1.f;  // game time while alpha >= 1
    float nextSceneAt = -1.f;                     // game time of the first frame of the next scene
    std::vector<int> states;                      // each state seen, in order
    ColorRGBA lastColor;
};

SceneBuildRoutine SplashScene(World& w, bool withImage, float animationTime) {
    Canvas& canvas = test::MakeCanvas(w, {800.f, 600.f});
    SceneObject& o = test::MakeElement(w, "Logo", canvas.transform(), {0.f, 0.f}, {200.f, 200.f});
    Image& logo = o.AddComponent<Image>();
    logo.color = {0.2f, 0.4f, 0.6f, 1.f};
    Splash& splash = o.AddComponent<Splash>();
    if (withImage) splash.splashTexture = &logo;
    splash.animationTime = animationTime;
    co_return;
}

SceneBuildRoutine EmptyScene(World& w) {
    w.CreateObject("NextMarker");
    co_return;
}

// Plays a splash (build index 1; the next scene is index 2) until the next scene runs.
SplashRun PlaySplash(float animationTime, bool withImage = true, float startTimeScale = 1.f) {
    HeadlessWorld hw({.frameStep = kStep});
    World& world = hw.world();
    world.scenes().AddScene("Boot", EmptyScene);
    world.scenes().AddScene("Splash", [=](World& w) { return SplashScene(w, withImage, animationTime); });
    world.scenes().AddScene("Next", EmptyScene);
    world.scenes().LoadSceneNow(1);
    world.time.SetTimeScale(startTimeScale);
    SplashRun run;
    for (int frame = 0; frame < 1000 && run.nextSceneAt < 0.f; ++frame) {
        hw.Step();
        if (world.scenes().activeBuildIndex() == 2) {
            run.nextSceneAt = world.time.time();
            break;
        }
        Splash* splash = world.FindObjectOfType<Splash>();
        Image* logo = world.FindObjectOfType<Image>();
        if (!splash || !logo) break;
        if (run.states.empty() || run.states.back() != splash->state) run.states.push_back(splash->state);
        float a = logo->color.a;
        run.lastColor = logo->color;
        run.peakAlpha = std::max(run.peakAlpha, a);
        if (a >= 1.f - 1e-4f) {
            if (run.opaqueFrom < 0.f) run.opaqueFrom = world.time.time();
            run.opaqueUntil = world.time.time();
        }
    }
    return run;
}

// A state ends on the first frame after its time, so each of the three state changes may add up
// to a frame to the nominal times, and nothing happens early.
void ExpectAtOrJustAfter(float actual, float nominal) {
    if (nominal < 0.f) {
        EXPECT_LT(actual, 0.f);
        return;
    }
    EXPECT_GE(actual, nominal - 1e-3f);
    EXPECT_LE(actual, nominal + 4 * kStep + 1e-3f);
}

TEST(Splash, AlphaFollowsTheAnimationTimes) {
    struct Case {
        float animationTime;
        float peak;
        float opaqueFrom, opaqueUntil;  // -1: never opaque
        float nextSceneAt;              // 2 × animationTime + the 2 s hold, then two frames
    };
    const Case cases[] = {
        {1.f, 1.f, 1.f, 3.f, 4.f + 2 * kStep},
        // Opaque through the rest of the fade-in, the hold and the first 2 s of the fade-out.
        {3.f, 3.f, 1.f, 7.f, 8.f + 2 * kStep},
        // Never fully opaque.
        {0.5f, 0.5f, -1.f, -1.f, 3.f + 2 * kStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animationTime);
        SplashRun run = PlaySplash(c.animationTime);
        EXPECT_NEAR(run.peakAlpha, c.peak, kStep + 1e-4f);
        EXPECT_NEAR(run.opaqueFrom, c.opaqueFrom, 1e-3f);
        ExpectAtOrJustAfter(run.opaqueUntil, c.opaqueUntil);
        ExpectAtOrJustAfter(run.nextSceneAt, c.nextSceneAt);
        EXPECT_EQ(run.states, (std::vector<int>{0, 1, 2, 3}));
        // The logo keeps its own colour; only the alpha is driven.
        EXPECT_FLOAT_EQ(run.lastColor.g, 0.4f);
    }
}

TEST(Splash, RunsEvenWhenTheGameWasPaused) {
    SplashRun run = PlaySplash(1.f, true, 0.f);
    EXPECT_NEAR(run.peakAlpha, 1.f, kStep + 1e-4f);
    ExpectAtOrJustAfter(run.nextSceneAt, 4.f + 2 * kStep);
}

TEST(Splash, WithoutAnImageLoadsTheNextSceneAtOnce) {
    SplashRun run = PlaySplash(1.f, false);
    EXPECT_NEAR(run.nextSceneAt, 2 * kStep, 1e-4f);  // asked in the first frame, loaded at the next
}

}  // namespace
}  // namespace tessaro
