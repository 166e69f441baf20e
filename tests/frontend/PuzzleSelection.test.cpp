/*
 * Checks what choosing a puzzle sets in motion: the level is stored in the preferences at once,
 * and the gameplay scene loads about two seconds of game time later. The scene builders hand their
 * objects to the tests through the fixture's fields. Tests call SelectPuzzle, then step frames
 * until the scene changes.
 */
#include "frontend/PuzzleSelection.hpp"

#include <gtest/gtest.h>

#include "frontend/FrontendFixture.hpp"

namespace tessaro {
namespace {

// Build list: 0 boot, 1 the selection screen, 2 gameplay. Frames of 0.1 s.
class PuzzleSelectionTest : public test::FrontendFixture {
  protected:
    PuzzleSelectionTest() : FrontendFixture({.frameStep = 0.1f}) {
        AddScene("Boot");
        AddScene("Selection", [this](World& w) {
            SceneObject& screen = w.CreateObject("Selection");
            selection = &screen.AddComponent<PuzzleSelection>();
            SceneObject& panel = w.CreateObject("LoadingPanel");
            panel.SetActive(false);
            selection->loadingPanel = &panel;
            loadingPanel = &panel;
        });
        // Read while the scene is being built, so it shows the level stored by the time gameplay
        // begins; -1 means none was.
        AddScene("Gameplay",
                 [this](World& w) { levelAtGameplayStart = w.prefs().GetInt("SelectedLevel", -1); });
        world().scenes().LoadSceneNow(1);
    }
    // Game time at which the gameplay scene was first seen running.
    float RunUntilGameplay(int maxFrames = 100) {
        // 100 frames of 0.1 s are 10 s, well past the 2 s delay; -1 tells the caller that the
        // scene never came.
        for (int i = 0; i < maxFrames; ++i) {
            hw.Step();
            if (ActiveScene() == "Gameplay") return world().time.time();
        }
        return -1.f;
    }

    PuzzleSelection* selection = nullptr;
    SceneObject* loadingPanel = nullptr;
    int levelAtGameplayStart = -1;
};

TEST_F(PuzzleSelectionTest, StoresTheChoiceShowsThePanelAndLoadsGameplayTwoSecondsLater) {
    hw.Step();
    const float selectedAt = world().time.time();
    selection->SelectPuzzle(5);
    EXPECT_EQ(world().prefs().GetInt("SelectedLevel", -1), 5);
    EXPECT_TRUE(loadingPanel->activeSelf());
    EXPECT_EQ(selection->selectedLevel, 5);
    float started = RunUntilGameplay();
    // The delayed call runs in the first frame past 2 s; the scene changes at the next frame.
    EXPECT_GE(started - selectedAt, 2.f);
    EXPECT_LE(started - selectedAt, 2.f + 2 * hw.frameStep() + 1e-3f);
    EXPECT_EQ(levelAtGameplayStart, 5);
}

TEST_F(PuzzleSelectionTest, ASecondChoiceWithinTheDelayWinsAndTheFirstLoadChangesTheScene) {
    hw.Step();
    const float firstAt = world().time.time();
    selection->SelectPuzzle(1);
    hw.StepSeconds(1.f);
    selection->SelectPuzzle(3);
    float started = RunUntilGameplay();
    // A delay restarted by the second choice would end about 3 s after the first one, beyond this
    // bound of 2.201 s.
    EXPECT_LE(started - firstAt, 2.f + 2 * hw.frameStep() + 1e-3f);
    EXPECT_EQ(levelAtGameplayStart, 3);
}

TEST_F(PuzzleSelectionTest, TheDelayWaitsWhileTheGameIsPaused) {
    hw.Step();
    selection->SelectPuzzle(0);
    world().time.SetTimeScale(0.f);
    // More than twice the delay: a timer running on real time would have changed the scene by now.
    hw.StepSeconds(5.f);
    EXPECT_EQ(ActiveScene(), "Selection");
    world().time.SetTimeScale(1.f);
    EXPECT_GT(RunUntilGameplay(), 0.f);
}

TEST_F(PuzzleSelectionTest, AReadyAdvertIsShownAtOnceWithoutTheOverlay) {
    TestAdSdk& adSdk = InstallAds();
    hw.Step();
    // Has to be set before the choice: the show is expected within SelectPuzzle itself, with no
    // frame in between.
    adSdk.interstitialReady = true;
    selection->SelectPuzzle(2);
    EXPECT_EQ(adSdk.interstitialShows.size(), 1u);
    EXPECT_FALSE(ads->LoaderObj);
    EXPECT_EQ(world().Find("AdLoader"), nullptr) << "a scene switch shows no overlay";
    EXPECT_GT(RunUntilGameplay(), 0.f);
    EXPECT_EQ(levelAtGameplayStart, 2);
}

}  // namespace
}  // namespace tessaro
