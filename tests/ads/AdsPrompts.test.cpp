// Prompts, pop-ups, the consent answer and scene loads behind a loading screen.
#include "AdsFixture.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {

class AdsPromptsTest : public AdsFixture {
  protected:
    // Built on `OnCanvas`, so pop-ups already marked for destruction are left out, as are dialog
    // boxes without a `FakePopUp`.
    std::vector<FakePopUp*> PopUps() {
        std::vector<FakePopUp*> out;
        for (SceneObject* o : OnCanvas("DialogBox"))
            if (auto* p = o->GetComponent<FakePopUp>()) out.push_back(p);
        return out;
    }
    PrefStore& prefs() { return world().prefs(); }
};

TEST_F(AdsPromptsTest, EachPromptIsATwoButtonPopUpAtTheCanvasOriginWithItsTexts) {
    struct Case {
        // A plain function pointer is enough because the lambdas in the table capture nothing; the
        // manager is passed in.
        void (*show)(AdsManager&);
        const char* name;
        const char* heading;
        const char* instruction;
    };
    const Case cases[] = {
        {[](AdsManager& m) { m.ShowRateUsPopUp(); }, "RateUsPopUp", "Will you Rate Us?",
         "You might have liked our game, tap on YES and give us a review."},
        {[](AdsManager& m) { m.ShowIPPermissionPopUp(); }, "IPPermission", "User Permissions..!",
         "We are collecting your ip address for analytics purpose, Do you want us to allow this?"},
        {[](AdsManager& m) { m.AskConsent(); }, "AgePopUp", "Age Verification", "Are you under 16?"},
        {[](AdsManager& m) { m.ShowAgePopUp(); }, "AgePopUp", "Age Verification", "Are you under 16?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(*manager);
        auto popUps = PopUps();
        ASSERT_EQ(popUps.size(), 1u);
        const FakePopUp& p = *popUps[0];
        EXPECT_EQ(p.form, FakePopUp::Form::TwoButtons);
        EXPECT_EQ(p.popUpName, c.name);
        EXPECT_EQ(p.heading, c.heading);
        EXPECT_EQ(p.instruction, c.instruction);
        EXPECT_EQ(p.positive, "Yes");
        EXPECT_EQ(p.negative, "No");
        EXPECT_EQ(p.image, nullptr);
        EXPECT_EQ(p.bottomLine, "");
        const Transform& t = p.transform();
        EXPECT_EQ(t.parent(), &canvas.transform());
        // The template copy starts at (5, 6, 0) turned by 30 degrees and the canvas stands at
        // (100, 50, 0). A zero local position therefore shows that the template's layout was
        // dropped, and that the world position was not kept, which would have given (-100, -50,
        // 0).
        EXPECT_TRUE(Equal(t.localPosition(), Vec3{0.f}))
            << "made at the origin, then placed keeping local values";
        EXPECT_TRUE(Equal(t.localRotation(), Quat{1.f, 0.f, 0.f, 0.f}));
        // Destroyed at once so that the next case again finds exactly one pop-up.
        world().DestroyImmediate(&p.sceneObject());
    }
}

TEST_F(AdsPromptsTest, RatingAndIpPromptsAreSuppressedOnlyByTheirStoredTrue) {
    manager->ShowIPPermissionPopUp();
    manager->ShowIPPermissionPopUp();
    EXPECT_EQ(PopUps().size(), 2u) << "nothing stores IPPermission: shown at every call";

    struct Case {
        const char* key;
        void (*show)(AdsManager&);
        const char* message;
    };
    const Case cases[] = {
        {"RateUsClicked", [](AdsManager& m) { m.ShowRateUsPopUp(); },
         "User has rated this app, No need to show this pop up any more"},
        {"IPPermission", [](AdsManager& m) { m.ShowIPPermissionPopUp(); },
         "IPPermission has been set, No need to show this pop up any more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A stored "false" must behave like no value at all: the prompt still appears.
        prefs().SetString(c.key, "false");
        // Pop-ups pile up through this test, so counts are relative. Two exist at the start, the
        // rating case makes it three and the permission case four; the calls made after "true" is
        // stored add none.
        const size_t before = PopUps().size();
        c.show(*manager);
        EXPECT_EQ(PopUps().size(), before + 1);
        // The log is not cleared between cases. This holds because each case has its own message
        // and checks for its absence before storing "true".
        EXPECT_FALSE(hw.LogContains(c.message));

        prefs().SetString(c.key, "true");
        c.show(*manager);
        EXPECT_EQ(PopUps().size(), before + 1);
        EXPECT_TRUE(hw.LogContains(LogLevel::Info, c.message));
    }
}

TEST_F(AdsPromptsTest, ShowPopUpChoosesItsFormFromTheEmptyTexts) {
    struct Case {
        const char* negative;
        const char* instruction;
        FakePopUp::Form form;
    };
    // An empty instruction decides first: it gives the plain one-button form even when a negative
    // text is given, and that text is then not shown. Only with an instruction present does the
    // negative text choose between one button and two.
    const Case cases[] = {
        {"", "Read this", FakePopUp::Form::OneButtonWithInstruction},
        {"No", "", FakePopUp::Form::OneButton},
        {"", "", FakePopUp::Form::OneButton},
        {"No", "Read this", FakePopUp::Form::TwoButtons},
    };
    auto picture = Sprite::Create(Texture::Create(4, 4), {0.f, 0.f, 4.f, 4.f}, {0.5f, 0.5f});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.negative) + "|" + c.instruction);
        manager->ShowPopUp("Consent", "Heading", "OK", c.negative, c.instruction, picture);
        auto popUps = PopUps();
        ASSERT_EQ(popUps.size(), 1u);
        const FakePopUp& p = *popUps[0];
        EXPECT_EQ(p.form, c.form);
        EXPECT_EQ(p.popUpName, "Consent");
        EXPECT_EQ(p.heading, "Heading");
        EXPECT_EQ(p.positive, "OK");
        EXPECT_EQ(p.image, picture);
        // Checked for this form alone, since the one-button overloads take no negative text and
        // the field stays empty.
        if (c.form == FakePopUp::Form::TwoButtons) {
            EXPECT_EQ(p.negative, "No");
        }
        if (c.form != FakePopUp::Form::OneButton) {
            EXPECT_EQ(p.instruction, "Read this");
        }
        world().DestroyImmediate(&popUps[0]->sceneObject());
    }
}

TEST_F(AdsPromptsTest, SetConsentStoresTheCapitalisedAnswerAndThatOneWasReceived) {
    for (bool consent : {false, true}) {
        // Without this the second pass could succeed on the message logged by the first.
        world().log.ClearCaptured();
        manager->SetConsent(consent);
        // The answer is stored as "True" or "False" but the received flag as lower-case "true", so
        // code that compares these strings must keep the case of each.
        EXPECT_EQ(prefs().GetString("UserConsent"), consent ? "True" : "False");
        EXPECT_EQ(prefs().GetString("ConsentReceived"), "true");
        EXPECT_FALSE(prefs().hasUnflushedChanges()) << "written through at once";
        EXPECT_TRUE(hw.LogContains(LogLevel::Info, "Consent Received"));
    }
}

TEST_F(AdsPromptsTest, LoadSceneStartsTheLoadOnACopyOfTheLoadingScreenPlacedOnTheCanvas) {
    manager->LoadScene(std::string("MainMenu"));
    manager->LoadScene(2);
    auto screens = OnCanvas("Loading");
    // The copies are taken in the order they were made: the load by name first, the load by index
    // second.
    ASSERT_EQ(screens.size(), 2u);
    const FakeLoading* byName = screens[0]->GetComponent<FakeLoading>();
    const FakeLoading* byIndex = screens[1]->GetComponent<FakeLoading>();
    ASSERT_TRUE(byName && byIndex);
    EXPECT_EQ(byName->sceneName, "MainMenu");
    EXPECT_EQ(byIndex->sceneIndex, 2);
    // Unlike the pop-ups, a loading screen keeps the template's own layout position on the canvas.
    EXPECT_TRUE(Equal(screens[1]->transform().localPosition(), kTemplatePosition));
    EXPECT_FALSE(world().scenes().loading()) << "the loading screen does the loading";
}

TEST_F(AdsPromptsTest, MissingOrWrongTemplatesAreReportedAndAsceneLoadStillHappens) {
    // The scene is registered so that the load without a loading screen has something to start on.
    world().scenes().AddScene("MainMenu", [](World&) -> SceneBuildRoutine { co_return; });
    manager->Loading = nullptr;
    manager->LoadScene(std::string("MainMenu"));
    EXPECT_TRUE(hw.LogContains(LogLevel::Warning, "AdsManager: the Loading template is not set"));
    EXPECT_TRUE(world().scenes().loading()) << "loaded without a loading screen";

    // Here the template exists but its copy lacks the dialog component. The manager must report an
    // error and also remove the copy, or an empty box would stay on the canvas.
    manager->DialogBox = [this]() -> SceneObject& { return Made("DialogBox"); };  // carries no pop-up
    manager->ShowAgePopUp();
    EXPECT_TRUE(hw.LogContains(LogLevel::Error, "AdsManager: the DialogBox template has no pop-up dialog"));
    EXPECT_TRUE(OnCanvas("DialogBox").empty());

    // The overlay is optional: without its template the call warns and still shows the advert, so
    // the count of one is the point of this step.
    manager->AdLoader = nullptr;
    sdk.interstitialReady = true;
    manager->ShowInterstitial(false);
    EXPECT_EQ(sdk.interstitialShows.size(), 1u) << "the advert shows without an overlay";
    EXPECT_TRUE(hw.LogContains(LogLevel::Warning, "AdsManager: the AdLoader template is not set"));
}

}  // namespace
