// The manager's life, interstitials with and without the overlay, banners and the SDK boundary.
#include "AdsFixture.hpp"
#include "ads/AdsSetup.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {

class AdsManagerTest : public AdsFixture {};

TEST_F(AdsManagerTest, FirstFrameInitialisesTheSdkAndRequestsAnInterstitialAndABannerOneSecondLater) {
    EXPECT_EQ(AdsManager::Instance.get(), manager);
    EXPECT_EQ(sdk.initCount, 0) << "initialisation waits for the first frame";
    hw.Step();
    // Taken after the first frame, since the manager starts its one-second wait there and not when
    // the fixture makes it.
    const double start = Now();
    EXPECT_EQ(sdk.initCount, 1);
    EXPECT_EQ(sdk.appKey, "test-key");
    // The two waits bracket the delay: nothing at 0.9 s, both requests by 1.1 s.
    hw.StepSeconds(0.9f);
    EXPECT_TRUE(sdk.interstitialLoads.empty());
    EXPECT_TRUE(sdk.bannerLoads.empty());
    hw.StepSeconds(0.2f);
    ASSERT_EQ(sdk.interstitialLoads.size(), 1u);
    ASSERT_EQ(sdk.bannerLoads.size(), 1u);
    ExpectOneSecondAfter(sdk.interstitialLoads[0].gameTime, start);
    ExpectOneSecondAfter(sdk.bannerLoads[0].gameTime, start);
    EXPECT_EQ(sdk.bannerSize, AdBannerSize::Standard());
    EXPECT_EQ(sdk.bannerPosition, AdBannerPosition::Bottom);
    hw.StepSeconds(5.f);
    EXPECT_EQ(sdk.interstitialLoads.size(), 1u) << "no further requests without an event";
    EXPECT_EQ(sdk.bannerLoads.size(), 1u);
}

TEST_F(AdsManagerTest, NoInterstitialReadyMeansNoAdvertNoOverlayAndNoRequestWhateverTheSwitch) {
    hw.StepSeconds(1.5f);
    // The single load counted in both passes is the start-up request, made during the first 1.5 s.
    // A refused show must not add another.
    for (bool isSceneSwitch : {false, true}) {
        manager->ShowInterstitial(isSceneSwitch);
        hw.StepSeconds(3.f);
        EXPECT_TRUE(sdk.interstitialShows.empty()) << isSceneSwitch;
        EXPECT_TRUE(OnCanvas("AdLoader").empty()) << isSceneSwitch;
        EXPECT_FALSE(manager->LoaderObj) << isSceneSwitch;
        EXPECT_EQ(sdk.interstitialLoads.size(), 1u) << isSceneSwitch;
    }
}

TEST_F(AdsManagerTest, SceneSwitchShowsTheAdvertAloneAndEachFollowingEventRequestsTheNextOneASecondLater) {
    hw.Step();
    sdk.interstitialReady = true;
    // The negative start marks an event that has not been raised; the assertions below stop the
    // test before such a value is used as a time.
    double succeededAt = -1.0, closedAt = -1.0;
    // `s1` and `s2` must live to the end of the test, or the times would not be recorded.
    auto s1 = sdk.onInterstitialAdShowSucceeded.Subscribe([&] { succeededAt = Now(); });
    auto s2 = sdk.onInterstitialAdClosed.Subscribe([&] { closedAt = Now(); });
    hw.StepSeconds(1.5f);  // past the first request
    // With the start-up request removed, entries 0 and 1 are the ones that follow the show and the
    // close.
    sdk.interstitialLoads.clear();

    manager->ShowInterstitial(true);
    EXPECT_EQ(sdk.interstitialShows.size(), 1u) << "shown within the call";
    EXPECT_TRUE(OnCanvas("AdLoader").empty());
    // Closing 30 frames later separates the two events in time, so each request can be matched to
    // its own event and not just counted.
    sdk.CloseInterstitial(sdk.frame() + 30);
    hw.StepSeconds(3.f);

    ASSERT_GE(succeededAt, 0.0);
    ASSERT_GE(closedAt, 0.0);
    ASSERT_EQ(sdk.interstitialLoads.size(), 2u) << "one request per event";
    ExpectOneSecondAfter(sdk.interstitialLoads[0].gameTime, succeededAt);
    ExpectOneSecondAfter(sdk.interstitialLoads[1].gameTime, closedAt);
}

TEST_F(AdsManagerTest,
       WinWithAnInterstitialReadyShowsTheOverlayThenTheAdvertAndRemovesTheOverlayTwoSecondsLater) {
    hw.Step();
    sdk.interstitialReady = true;
    manager->ShowInterstitial(false);

    ASSERT_EQ(OnCanvas("AdLoader").size(), 1u);
    // The pointer is compared only while the overlay is alive; after the two seconds the test goes
    // by name and by `LoaderObj`, which must then be empty.
    SceneObject* overlay = OnCanvas("AdLoader")[0];
    EXPECT_EQ(manager->LoaderObj.get(), overlay);
    EXPECT_TRUE(Equal(overlay->transform().localPosition(), kTemplatePosition)) << "its own layout kept";
    EXPECT_EQ(sdk.interstitialShows.size(), 1u) << "the advert is asked for within the call";

    // 1.9 s and then 0.15 s step across the two-second mark: still there at 1.9, gone by 2.05.
    hw.StepSeconds(1.9f);
    EXPECT_EQ(OnCanvas("AdLoader").size(), 1u);
    hw.StepSeconds(0.15f);
    EXPECT_TRUE(OnCanvas("AdLoader").empty());
    EXPECT_FALSE(manager->LoaderObj);
}

TEST_F(AdsManagerTest, WhilePausedTheOverlayGoesOnRealTimeAndTheNextRequestWaitsForTheGameToResume) {
    // Lets the start-up request happen before the pause, so that it can be cleared and not be
    // mistaken for the one under test.
    hw.StepSeconds(1.5f);
    sdk.interstitialLoads.clear();
    sdk.interstitialReady = true;
    // With a scale of 0 game time stands still while real time runs on, which tells the two kinds
    // of wait apart.
    world().time.SetTimeScale(0.f);
    manager->ShowInterstitial(false);
    hw.StepSeconds(2.05f);
    EXPECT_TRUE(OnCanvas("AdLoader").empty()) << "removed after 2 s of real time";
    hw.StepSeconds(5.f);
    EXPECT_TRUE(sdk.interstitialLoads.empty()) << "the request counts game time";

    world().time.SetTimeScale(1.f);
    // No game time passed during the pause, so the full second is still owed and is measured from
    // here.
    const double resumed = Now();
    hw.StepSeconds(1.1f);
    ASSERT_EQ(sdk.interstitialLoads.size(), 1u);
    ExpectOneSecondAfter(sdk.interstitialLoads[0].gameTime, resumed);
}

TEST_F(AdsManagerTest,
       SecondShowDuringTheOverlayShowsTheAdvertWithoutASecondOverlayAndTheFirstRoutineRemovesIt) {
    hw.Step();
    sdk.interstitialReady = true;
    manager->ShowInterstitial(false);
    hw.StepSeconds(1.f);
    // Set again so that the second call finds an advert ready, whatever the first show left
    // behind.
    sdk.interstitialReady = true;
    manager->ShowInterstitial(false);
    EXPECT_EQ(sdk.interstitialShows.size(), 2u);
    EXPECT_EQ(OnCanvas("AdLoader").size(), 1u);
    // This is 2.05 s after the first show but only 1.05 s after the second, so an overlay removed
    // now was removed by the first routine.
    hw.StepSeconds(1.05f);
    EXPECT_TRUE(OnCanvas("AdLoader").empty()) << "gone when the first routine ends";
    // Goes past the second show's own two-second mark as well, to catch a late overlay or a second
    // removal that goes wrong.
    hw.StepSeconds(1.5f);
    EXPECT_TRUE(OnCanvas("AdLoader").empty());
    EXPECT_EQ(world().Find("AdLoader"), nullptr);
}

TEST_F(AdsManagerTest, EveryInterstitialLoadFailureStartsOneNewRequestButABannerFailureStartsNone) {
    hw.StepSeconds(1.5f);
    ASSERT_EQ(sdk.interstitialLoads.size(), 1u);
    // The failures fall on different frames and each must bring its own request: one at start-up
    // plus two makes three. The further 5 s show that the retries do not breed more.
    sdk.FailInterstitialLoad(sdk.frame() + 1);
    sdk.FailInterstitialLoad(sdk.frame() + 2);
    sdk.FailBannerLoad(sdk.frame() + 1);
    hw.StepSeconds(1.2f);
    EXPECT_EQ(sdk.interstitialLoads.size(), 3u);
    hw.StepSeconds(5.f);
    EXPECT_EQ(sdk.interstitialLoads.size(), 3u);
    EXPECT_EQ(sdk.bannerLoads.size(), 1u);
}

TEST_F(AdsManagerTest, BannerAndRewardedVideoCallsReachTheSdkOnlyAsAllowed) {
    hw.Step();
    manager->ShowBanner();
    EXPECT_TRUE(sdk.bannerDisplayed);
    manager->HideBanner();
    EXPECT_FALSE(sdk.bannerDisplayed);

    for (bool available : {false, true}) {
        sdk.rewardedVideoAvailable = available;
        // Reset in each pass so that the count belongs to this call alone.
        sdk.rewardedVideoShows = 0;
        EXPECT_EQ(manager->HasRewardedVideo(), available);
        manager->ShowRewardedAd();
        EXPECT_EQ(sdk.rewardedVideoShows, available ? 1 : 0);
    }
}

TEST_F(AdsManagerTest, ASecondManagerRemovesItselfAndTheFirstKeepsServing) {
    AdsManager& second = MakeManager();
    EXPECT_TRUE(second.isDuplicate());
    // True straight after the component is added, before a frame has run. The counts below then
    // show that the duplicate neither initialised the SDK again nor left a subscription behind.
    EXPECT_TRUE(second.sceneObject().destroyRequested());
    hw.StepSeconds(1.5f);
    EXPECT_EQ(AdsManager::Instance.get(), manager);
    EXPECT_EQ(world().FindObjectsOfType<AdsManager>().size(), 1u);
    EXPECT_EQ(sdk.initCount, 1);
    EXPECT_EQ(sdk.interstitialLoads.size(), 1u);
    EXPECT_EQ(sdk.onInterstitialAdClosed.subscriberCount(), 1);
}

TEST_F(AdsManagerTest, EventsAfterTheManagerIsGoneReachNobodyAndTheNextManagerTakesItsPlace) {
    hw.Step();
    // Both events are set for two frames ahead and the manager is gone after one, so they are
    // raised with nobody listening.
    sdk.DeliverReward(sdk.frame() + 2);
    sdk.FailInterstitialLoad(sdk.frame() + 2);
    world().Destroy(&manager->sceneObject());
    hw.Step();
    EXPECT_FALSE(AdsManager::Instance);
    EXPECT_EQ(sdk.onRewardedVideoAdRewarded.subscriberCount(), 0);
    hw.StepSeconds(2.f);
    EXPECT_FALSE(hw.LogContains("Reward not given"));
    // Covers two things: the failure brings no retry, and the start-up request that was still
    // waiting out its second ended with the manager.
    EXPECT_TRUE(sdk.interstitialLoads.empty());

    AdsManager& next = MakeManager();
    EXPECT_FALSE(next.isDuplicate());
    EXPECT_EQ(AdsManager::Instance.get(), &next);
}

}  // namespace

// A world of its own (no SDK service) for the manager that runs without adverts.
TEST(AdsManagerWithoutSdk, WarnsAndRunsWithoutAdverts) {
    // `AdsFixture` installs a test SDK in its constructor, so this case builds its world by hand.
    HeadlessWorld hw;
    SceneObject& o = hw.world().CreateObject("AdsManager");
    AdsManager& m = o.AddComponent<AdsManager>();
    m.AppKey = "k";
    hw.StepSeconds(1.5f);
    EXPECT_TRUE(hw.LogContains(LogLevel::Warning, "No advertising SDK is installed; adverts are off"));
    EXPECT_EQ(m.sdk(), nullptr);
    EXPECT_FALSE(m.HasRewardedVideo());
    m.ShowInterstitial(false);
    m.ShowRewardedAd();
    m.ShowBanner();
    EXPECT_FALSE(m.LoaderObj);
}

namespace {
// Both scenes use this builder. Each build makes a new canvas and gives it to the shared manager,
// which would otherwise be left with the canvas of the scene before.
SceneBuildRoutine BuildMenu(World& w) {
    SceneObject& canvas = w.CreateObject("Canvas");
    EnsureAdsManager(w).SetCanvas(&canvas);
    co_return;
}
}  // namespace

TEST(AdsSetup, OneManagerWithTheKeySettingOutlivesSceneLoadsAndEachSceneHandsItItsCanvas) {
    HeadlessWorld hw;
    World& w = hw.world();
    w.AddService(std::make_unique<TestAdSdk>(w));
    w.scenes().AddScene("MainMenu", [](World& world) { return BuildMenu(world); });
    w.scenes().AddScene("Gameplay", [](World& world) { return BuildMenu(world); });
    w.scenes().LoadSceneNow(0);
    AdsManager* first = AdsManager::Instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->AppKey, AdsAppKeySetting());
    EXPECT_FALSE(AdsAppKeySetting().empty());
    // Held as a `Ref` so that it can be tested after the scene change: it reads as empty once the
    // canvas is destroyed, where a raw pointer would dangle.
    Ref<SceneObject> menuCanvas = first->GetCanvas();
    ASSERT_TRUE(menuCanvas);

    w.scenes().LoadScene("Gameplay");
    // `LoadScene` does not finish within the call as `LoadSceneNow` does, so a few frames are run
    // before the result is checked.
    hw.Step(3);
    EXPECT_EQ(AdsManager::Instance.get(), first);
    EXPECT_EQ(w.FindObjectsOfType<AdsManager>().size(), 1u);
    EXPECT_FALSE(menuCanvas) << "the menu's canvas went with its scene";
    EXPECT_NE(first->GetCanvas(), nullptr) << "the new scene handed over its own";
    EXPECT_EQ(w.FindService<TestAdSdk>()->initCount, 1);
}
