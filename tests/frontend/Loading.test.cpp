/*
 * Checks the loading screen: the text made from a progress value, and how the bar, the label and
 * the release of the new scene follow a load. BuildLoadingScene registers a scene with a Loading
 * component in it, and the fixture's pointers are filled in when that scene is built, so a test
 * must load it before using them. Loads advance one build step per frame here, which lets a test
 * read the progress as it changes.
 */
#include "frontend/Loading.hpp"

#include <gtest/gtest.h>

#include <clocale>

#include "frontend/FrontendFixture.hpp"

namespace tessaro {
namespace {

TEST(LoadingPercentage, RoundsToTwoDecimalsWithoutTrailingZeros) {
    struct Case {
        float progress;
        const char* text;
    };
    // The last two rows tell rounding to even from rounding half up: 0.125 gives 0.12 where half
    // up would give 0.13, while 0.375 gives 0.38 under both rules.
    const Case
        cases[] =
            {
                {0.4567f, "45.67 %"}, {0.45f, "45 %"}, {0.9f, "90 %"},         {0.35f, "35 %"},
                {0.f, "0 %"},         {1.f, "100 %"},  {0.123456f, "12.35 %"}, {0.5f, "50 %"},
                {0.00125f, "0.12 %"},  // 0.125 exactly: the tie goes to the even digit
                {0.00375f, "0.38 %"},
            };
    for (const Case& c : cases) EXPECT_EQ(FormatLoadingPercentage(c.progress), c.text) << c.progress;
}

TEST(LoadingPercentage, UsesTheLocalesDecimalSeparator) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string that `old` points to.
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    std::string text = FormatLoadingPercentage(0.4567f);
    // The locale belongs to the whole process, so it is put back before the check and later tests
    // run with the one they expect.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "45,67 %");
}

// Build index 0 boots into "MainMenu", which takes four frames to build.
class LoadingTest : public test::FrontendFixture {
  protected:
    // Null until the loading scene is built, and no longer valid once another scene has replaced
    // it.
    Loading* loading = nullptr;
    Label* label = nullptr;
    Image* filler = nullptr;

    void BuildLoadingScene(const std::string& name) {
        AddScene(name, [this](World& w) {
            Canvas& canvas = test::MakeCanvas(w, {800.f, 600.f});
            SceneObject& bar = test::MakeElement(w, "Bar", canvas.transform(), {0.f, 0.f}, {400.f, 20.f});
            filler = &bar.AddComponent<Image>();
            filler->type = ImageType::Filled;
            // A fill of 0.25 and the text "scene text" are marks: if they are still there later,
            // the component has not touched its bar or label.
            filler->fillAmount = 0.25f;
            SceneObject& text =
                test::MakeElement(w, "Percent", canvas.transform(), {0.f, 40.f}, {200.f, 30.f});
            label = &text.AddComponent<Label>();
            label->text = "scene text";
            loading = &canvas.sceneObject().AddComponent<Loading>();
            loading->LoadingFiller = filler;
            loading->LoadingPercentage = label;
        });
    }
    void SetUp() override {
        world().scenes().asyncBudgetSeconds = 0.f;  // one build step per frame
    }
};

TEST_F(LoadingTest, FirstSceneLoadsTheMenuAndLetsItGoAtNinety) {
    BuildLoadingScene("Boot");
    AddScene("MainMenu", {}, 4);
    world().scenes().LoadSceneNow(0);
    std::vector<std::string> texts;
    std::vector<float> fills;
    std::vector<bool> allowed;
    // The limit of 50 samples turns a load that never finishes into a failed check instead of an
    // endless loop.
    while (ActiveScene() == "Boot" && texts.size() < 50) {
        hw.Step();
        // The step may have changed the scene, and then loading, label and filler point to objects
        // that went with it.
        if (ActiveScene() != "Boot") break;
        ASSERT_TRUE(loading->asynchOperation);
        texts.push_back(label->text);
        fills.push_back(filler->fillAmount);
        allowed.push_back(loading->asynchOperation->allowSceneActivation);
        EXPECT_EQ(label->text, FormatLoadingPercentage(filler->fillAmount));
    }
    EXPECT_EQ(ActiveScene(), "MainMenu");
    ASSERT_GE(texts.size(), 3u);
    // The bar fills steadily; the scene is let go only in the frame that shows 90, which is last.
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    EXPECT_EQ(texts.back(), "90 %");
    EXPECT_TRUE(allowed.back());
    // Together with the check before it, this means that activation was held back in each earlier
    // sample.
    EXPECT_EQ(std::count(allowed.begin(), allowed.end(), true), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "100 %"), 0);
}

TEST_F(LoadingTest, ElsewhereItWaitsForLoadSceneAndARefusedLoadKeepsItIdle) {
    AddScene("Boot");
    BuildLoadingScene("Elsewhere");
    AddScene("Target", {}, 2);
    // Build indices follow the order of adding: Boot is 0, Elsewhere 1 and Target 2. Only index 0
    // starts a load by itself.
    world().scenes().LoadSceneNow(1);
    hw.Step(3);
    EXPECT_FALSE(loading->asynchOperation);
    EXPECT_EQ(label->text, "scene text");

    // A name that is not in the build list starts no operation, so the screen keeps its marks and
    // stays ready for the valid load below.
    loading->LoadScene("No such scene");
    hw.Step(3);
    EXPECT_FALSE(loading->asynchOperation);
    EXPECT_EQ(label->text, "scene text");
    EXPECT_FLOAT_EQ(filler->fillAmount, 0.25f);

    loading->LoadScene(2);
    EXPECT_TRUE(hw.StepUntil([&] { return ActiveScene() == "Target"; }, 20));
}

}  // namespace
}  // namespace tessaro
