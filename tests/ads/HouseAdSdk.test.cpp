// The house-ads SDK: loads, the full-screen adverts and their buttons, the banner strip.
#include "platform/ads/HouseAdSdk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "HeadlessWorld.hpp"
#include "ads/AdsManager.hpp"
#include "platform/DrawList.hpp"

using namespace tessaro;
using tessaro::test::HeadlessWorld;

namespace {

// Counts the key and button edges the scene sees.
class InputProbe : public Component {
  public:
    int seen = 0;

  protected:
    // Each edge adds one, so a full tap of Escape counts 2 and a button press without its release
    // counts 1.
    void Update() override {
        const Input& in = world().input;
        seen += in.GetKeyDown(Key::Escape) + in.GetKeyUp(Key::Escape) + in.GetMouseButtonDown(0) +
                in.GetMouseButtonUp(0);
    }
};

// Short times let a test pass a load with a step of 0.6 seconds. The order of the catalogue
// matters: the tests expect Lighthouse to be advertised first and Meadow second.
HouseAdSettings TestSettings() {
    HouseAdSettings s;
    s.loadDelaySeconds = 0.5f;
    s.rewardedVideoSeconds = 5.f;
    s.interstitialFirstSeconds = 0.f;  // no caps here; their own test sets them
    s.interstitialIntervalSeconds = 0.f;
    s.catalogue = {{"Lighthouse", nullptr, ColorRGBA::Blue()}, {"Meadow", nullptr, ColorRGBA::Green()}};
    return s;
}

class HouseAdSdkTest : public ::testing::Test {
  protected:
    // Turns the SDK's events into strings in one list, so a test can compare both which events
    // came and their order. Events with an error carry its code after a colon, as in
    // "loadFailed:2".
    HouseAdSdkTest() : sdk(InstallHouseAds(hw.world(), Settings())) {
        // The name is copied into the handler, because the parameter is gone long before the event
        // is raised.
        auto note = [this](std::string name) { return [this, name] { events.push_back(name); }; };
        auto noteError = [this](std::string name) {
            return [this, name](const AdSdkError& e) {
                events.push_back(name + ":" + std::to_string(e.errorCode));
            };
        };
        subs.push_back(sdk.onInterstitialAdReady.Subscribe(note("ready")));
        subs.push_back(sdk.onInterstitialAdLoadFailed.Subscribe(noteError("loadFailed")));
        subs.push_back(sdk.onInterstitialAdOpened.Subscribe(note("opened")));
        subs.push_back(sdk.onInterstitialAdShowSucceeded.Subscribe(note("showSucceeded")));
        subs.push_back(sdk.onInterstitialAdShowFailed.Subscribe(noteError("showFailed")));
        subs.push_back(sdk.onInterstitialAdClicked.Subscribe(note("clicked")));
        subs.push_back(sdk.onInterstitialAdClosed.Subscribe(note("closed")));
        subs.push_back(sdk.onBannerAdLoaded.Subscribe(note("bannerLoaded")));
        subs.push_back(sdk.onBannerAdLoadFailed.Subscribe(noteError("bannerFailed")));
        subs.push_back(sdk.onBannerAdClicked.Subscribe(note("bannerClicked")));
        subs.push_back(sdk.onRewardedVideoAvailabilityChanged.Subscribe(
            [this](const bool& available) { events.push_back(available ? "available" : "unavailable"); }));
        subs.push_back(sdk.onRewardedVideoAdOpened.Subscribe(note("videoOpened")));
        subs.push_back(sdk.onRewardedVideoAdStarted.Subscribe(note("videoStarted")));
        subs.push_back(sdk.onRewardedVideoAdEnded.Subscribe(note("videoEnded")));
        subs.push_back(sdk.onRewardedVideoAdClosed.Subscribe(note("videoClosed")));
        subs.push_back(sdk.onRewardedVideoAdShowFailed.Subscribe(noteError("videoShowFailed")));
        subs.push_back(sdk.onRewardedVideoAdRewarded.Subscribe(
            [this](const AdSdkPlacement& p) { events.push_back("rewarded:" + p.rewardName); }));
    }

    // Static, so the initialiser list can call it while the fixture is still being built.
    static HouseAdSettings Settings() { return TestSettings(); }

    // Events since the last call.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    // Press and release fall into separate frames, so the scene gets a frame for each edge. The
    // pointer stays at p afterwards.
    void Click(Vec2 p) {
        hw.MouseDown(p);
        hw.Step();
        hw.MouseUp(p);
        hw.Step();
    }

    // Leaves a loaded interstitial and an empty event list. The step of 0.6 seconds passes the
    // load delay of 0.5, and the Take also drops the "available" of the rewarded video, which
    // starts loading on Init. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    void ReadyInterstitial() {
        sdk.Init("key");
        sdk.LoadInterstitial();
        hw.StepSeconds(0.6f);
        ASSERT_TRUE(sdk.IsInterstitialReady());
        Take();
    }

    // Bounds of the plain-colour quads drawn this frame.
    RectF PlainBounds() {
        // Renders on the spot, so a change such as hiding the banner can be checked without
        // running a frame first.
        DrawList out;
        hw.world().Render(out);
        // The limits start inside out. With no untextured vertex they stay that way, x1 is below
        // x0, and the result is an empty rectangle.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const DrawBatch& b : out.batches())
            if (!b.texture)
                for (const DrawVertex& v : b.vertices) {
                    x0 = std::min(x0, v.position.x), y0 = std::min(y0, v.position.y);
                    x1 = std::max(x1, v.position.x), y1 = std::max(y1, v.position.y);
                }
        return x1 < x0 ? RectF{} : RectF{x0, y0, x1 - x0, y1 - y0};
    }

    // The order of the members matters: sdk is initialised from the world in hw, so hw must come
    // first. Destruction runs the other way, so the subscriptions and the event list go before the
    // world.
    HeadlessWorld hw;
    HouseAdSdk& sdk;
    std::vector<std::string> events;
    std::vector<AdSdkSubscription> subs;
};

using Events = std::vector<std::string>;

// One world a case (only one world exists at a time), so not the fixture.
TEST(HouseAdSdkLoads, AnInterstitialLoadEndsAfterTheDelayInReadinessOrInTheConfiguredFailure) {
    struct Case {
        const char* name;
        const char* key;
        bool noFill;
        int failNextLoads;
        // An empty list means that the request raises neither event.
        Events first, second;  // events of a first and a second load request
    };
    // The codes tell the causes apart: 1 for a missing key, 2 for no fill, 3 for a load set to
    // fail. A set failure is used up by the load it hits, so with a count of 1 the second request
    // succeeds, while no fill and a missing key fail both times.
    const Case cases[] = {
        {"fills", "key", false, 0, {"ready"}, {}},  // the second finds one loaded already
        {"no fill", "key", true, 0, {"loadFailed:2"}, {"loadFailed:2"}},
        {"one failure", "key", false, 1, {"loadFailed:3"}, {"ready"}},
        {"no key", "", false, 0, {"loadFailed:1"}, {"loadFailed:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessWorld local;
        HouseAdSettings s = TestSettings();
        s.noFill = c.noFill;
        s.failNextLoads = c.failNextLoads;
        HouseAdSdk& house = InstallHouseAds(local.world(), s);
        Events seen;
        auto r = house.onInterstitialAdReady.Subscribe([&] { seen.push_back("ready"); });
        auto f = house.onInterstitialAdLoadFailed.Subscribe(
            [&](const AdSdkError& e) { seen.push_back("loadFailed:" + std::to_string(e.errorCode)); });
        house.Init(c.key);
        for (const Events* expected : {&c.first, &c.second}) {
            house.LoadInterstitial();
            // 0.45 seconds stays short of the delay of 0.5, and the 0.1 that follows brings the
            // total to 0.55, just past it.
            local.StepSeconds(0.45f);
            EXPECT_TRUE(seen.empty()) << "nothing before the load delay";
            local.StepSeconds(0.1f);
            EXPECT_EQ(seen, *expected);
            // Readiness outlasts the event. In the "fills" case the second round sees no event,
            // yet the interstitial of the first round is still loaded because nothing showed it.
            EXPECT_EQ(house.IsInterstitialReady(),
                      c.first == Events{"ready"} || *expected == Events{"ready"});
            seen.clear();
        }
    }
}

TEST_F(HouseAdSdkTest, TheInterstitialCoversTheScreenTakesTheInputAndClosesWithItsButton) {
    ReadyInterstitial();
    sdk.ShowInterstitial();
    EXPECT_TRUE(events.empty()) << "events come from the frame loop, not from within the call";
    // The state changes within the call, while the events wait for the next frame. A caller can
    // therefore ask showing() straight away but must not expect its handlers to have run.
    EXPECT_FALSE(sdk.IsInterstitialReady());
    EXPECT_EQ(sdk.showing(), HouseAdSdk::FullScreen::Interstitial);
    EXPECT_TRUE(sdk.IsShowingFullScreen());
    ASSERT_NE(sdk.featured(), nullptr);
    EXPECT_EQ(sdk.featured()->title, "Lighthouse");
    EXPECT_EQ(hw.world().time.timeScale(), 1.f) << "the game's clock is the game's";
    hw.Step();
    EXPECT_EQ(Take(), (Events{"opened", "showSucceeded"}));

    // The advert's plain quads reach the edges of the 800 by 600 screen, so nothing of the game is
    // left uncovered.
    const RectF bounds = PlainBounds();
    EXPECT_EQ(bounds, (RectF{0.f, 0.f, 800.f, 600.f}));

    // Keys and presses during the advert never reach what lies below it; a key held through the
    // advert is not released into the game either.
    InputProbe& probe = hw.world().CreateObject("Probe").AddComponent<InputProbe>();
    // Escape goes down here and comes up only after the advert has closed, so its two edges lie on
    // either side of the closing.
    hw.world().input.KeyPressed(Key::Escape);
    // A press away from the card and the close button counts for nothing: the events taken below
    // hold one "clicked", from the card, and one "closed".
    hw.MouseDown({100.f, 100.f});
    hw.Step();
    hw.MouseUp({100.f, 100.f});
    hw.Step();
    // A click on the card is reported but leaves the advert open, so the close button is still
    // there to be clicked next.
    Click(sdk.CardRect().center());
    EXPECT_TRUE(hw.world().input.IsPointerOverUI());
    Click(sdk.CloseButtonRect().center());
    EXPECT_EQ(sdk.showing(), HouseAdSdk::FullScreen::None);
    hw.world().input.KeyReleased(Key::Escape);
    hw.Step();
    EXPECT_EQ(probe.seen, 0)
        << "the presses, the release that closed the advert and the key were the advert's";
    EXPECT_EQ(Take(), (Events{"clicked", "closed"}));
    // The three edges are Escape down, Escape up and the button going down. The button is not
    // released, so no fourth one comes.
    hw.KeyTap(Key::Escape);
    hw.MouseDown({100.f, 100.f});
    hw.Step();
    EXPECT_EQ(probe.seen, 3) << "after the advert, keys and presses are the game's again";

    // The next one advertises the next puzzle.
    sdk.LoadInterstitial();
    hw.StepSeconds(0.6f);
    sdk.ShowInterstitial();
    EXPECT_EQ(sdk.featured()->title, "Meadow");
    // The game stops its clock while the advert is up. Closing must leave the 0 alone; putting
    // back a scale of 1 would set a paused game running.
    hw.world().time.SetTimeScale(0.f);
    sdk.CloseAd();
    EXPECT_EQ(hw.world().time.timeScale(), 0.f);
}

TEST(HouseAdCaps, AnInterstitialIsReadyNoSoonerThanTheCapsAllow) {
    HeadlessWorld hw;
    HouseAdSettings s;
    s.loadDelaySeconds = 0.5f;
    s.interstitialFirstSeconds = 20.f;
    s.interstitialIntervalSeconds = 30.f;
    HouseAdSdk& sdk = InstallHouseAds(hw.world(), s);
    int ready = 0;
    auto sub = sdk.onInterstitialAdReady.Subscribe([&] { ++ready; });
    sdk.Init("key");
    sdk.LoadInterstitial();
    // The load itself needs 0.5 seconds, but readiness waits for the first cap of 20. The check at
    // 19.5 finds nothing, and the one at 20.5 finds the advert and its single event.
    hw.StepSeconds(19.5f);
    EXPECT_FALSE(sdk.IsInterstitialReady()) << "none in the run's first seconds";
    EXPECT_EQ(ready, 0);
    hw.StepSeconds(1.f);
    ASSERT_TRUE(sdk.IsInterstitialReady());
    EXPECT_EQ(ready, 1);

    sdk.ShowInterstitial();
    sdk.LoadInterstitial();  // asked for while the first one shows
    // Five seconds are ten times the load delay, so what holds this request back is the cap and
    // not the load.
    hw.StepSeconds(5.f);
    EXPECT_FALSE(sdk.IsInterstitialReady());
    sdk.CloseAd();
    // The interval counts from the closing, not from the show or the request: 29.5 seconds after
    // it is too early, 30.5 is past the 30.
    hw.StepSeconds(29.5f);
    EXPECT_FALSE(sdk.IsInterstitialReady()) << "at most one per interval after the last closed";
    hw.StepSeconds(1.f);
    EXPECT_TRUE(sdk.IsInterstitialReady());
    EXPECT_EQ(ready, 2);
}

// A load that is going to fail has nothing to hold back, so its failure comes after the load delay
// alone: within 0.6 seconds, although the first cap is 20.
TEST(HouseAdCaps, AFailingLoadFailsAtOnceCapOrNot) {
    HeadlessWorld other;
    HouseAdSettings s;
    s.loadDelaySeconds = 0.5f;
    s.interstitialFirstSeconds = 20.f;
    s.interstitialIntervalSeconds = 30.f;
    s.noFill = true;
    HouseAdSdk& empty = InstallHouseAds(other.world(), s);
    int failed = 0;
    auto fsub = empty.onInterstitialAdLoadFailed.Subscribe([&](const AdSdkError&) { ++failed; });
    empty.Init("key");
    empty.LoadInterstitial();
    other.StepSeconds(0.6f);
    EXPECT_EQ(failed, 1);
}

TEST(HouseAdCaps, TheDefaultCapsAreTwoMinutesFirstAndThreeBetween) {
    // A test that wants an interstitial within seconds has to override both values, as the
    // fixture's settings do.
    const HouseAdSettings s;
    EXPECT_EQ(s.interstitialFirstSeconds, 120.f);
    EXPECT_EQ(s.interstitialIntervalSeconds, 180.f);
}

TEST(HouseAdContent, NoAdvertShowsThePuzzleThePlayerIsOn) {
    struct Case {
        const char* name;
        // Index into the catalogue of the puzzle being played, or -1 for none.
        int current;
        std::vector<std::string> expected;  // titles of three interstitials in a row ("" generic)
        int catalogueSize = 3;
    };
    // The turn goes round the catalogue and skips the current entry. With index 2 it gives A, B,
    // then passes over C and starts again at A. With a single entry that is also the current one
    // nothing is left to feature.
    const Case cases[] = {
        {"none", -1, {"A", "B", "C"}},
        {"the first", 0, {"B", "C", "B"}},
        {"the last", 2, {"A", "B", "A"}},
        {"the only one", 0, {"", "", ""}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessWorld hw;
        HouseAdSettings s;
        s.loadDelaySeconds = 0.f;
        s.interstitialFirstSeconds = s.interstitialIntervalSeconds = 0.f;
        const char* titles[] = {"A", "B", "C"};
        for (int i = 0; i < c.catalogueSize; ++i)
            s.catalogue.push_back({titles[i], nullptr, ColorRGBA::Blue()});
        // The callback holds the case by reference. That works because the case array outlives the
        // world made inside the loop.
        s.currentContent = [&c] { return c.current; };
        HouseAdSdk& sdk = InstallHouseAds(hw.world(), s);
        sdk.Init("key");
        std::vector<std::string> seen;
        for (int k = 0; k < 3; ++k) {
            sdk.LoadInterstitial();
            // Even a delay of zero needs a frame before the interstitial can be shown.
            hw.Step();
            sdk.ShowInterstitial();
            // featured() is null for a generic advert, which is recorded as an empty title. It is
            // read before CloseAd, while the advert is still up.
            seen.push_back(sdk.featured() ? sdk.featured()->title : "");
            sdk.CloseAd();
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(HouseAdSdkTest, ShowingWithNothingLoadedFailsThroughItsEvent) {
    sdk.Init("key");
    // Neither advert is loaded: no interstitial was asked for, and the video's load has only just
    // begun. Both calls report code 4, and their events come out in the order of the calls.
    sdk.ShowInterstitial();
    sdk.ShowRewardedVideo();
    hw.Step();
    EXPECT_EQ(Take(), (Events{"showFailed:4", "videoShowFailed:4"}));
    EXPECT_EQ(sdk.showing(), HouseAdSdk::FullScreen::None);
}

TEST_F(HouseAdSdkTest, ARewardedVideoGrantsItsRewardOnlyWhenItHasRunToItsEnd) {
    sdk.Init("key");
    // Init alone starts the load of the video; there is no call to ask for one.
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
    hw.StepSeconds(0.6f);
    EXPECT_EQ(Take(), (Events{"available"}));

    // Closed early: nothing granted, and another video loads.
    sdk.ShowRewardedVideo();
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
    // Two of the five seconds have run, so about 3 are left. The tolerance of 0.05 takes up the
    // rounding to whole frames.
    hw.StepSeconds(2.f);
    EXPECT_EQ(Take(), (Events{"unavailable", "videoOpened", "videoStarted"}));
    EXPECT_NEAR(sdk.rewardedSecondsLeft(), 3.f, 0.05f);
    Click(sdk.CloseButtonRect().center());
    // Long enough for the next video to load after the closing. The list below has neither
    // "videoEnded" nor "rewarded", which shows that closing early grants nothing.
    hw.StepSeconds(0.6f);
    EXPECT_EQ(Take(), (Events{"videoClosed", "available"}));

    // Run to its end: ended and rewarded, then closed by the player.
    sdk.ShowRewardedVideo();
    // 4.9 seconds stop just short of the end, and the 0.15 that follows carries the video past its
    // 5. The events of its start are dropped in between, so only those of the end are compared.
    hw.StepSeconds(4.9f);
    Take();
    EXPECT_FALSE(sdk.rewardEarned());
    hw.StepSeconds(0.15f);
    EXPECT_EQ(Take(), (Events{"videoEnded", "rewarded:Hint"}));
    EXPECT_EQ(sdk.showing(), HouseAdSdk::FullScreen::RewardedVideo) << "stays until closed";
    sdk.CloseAd();
    hw.Step();
    // No "available" yet: the next video's load has had a single frame since the closing.
    EXPECT_EQ(Take(), (Events{"videoClosed"}));
}

TEST_F(HouseAdSdkTest, TheBannerStripShowsOnceLoadedAndDisplayedAndTakesThePointerOnlyOverItself) {
    sdk.Init("key");
    sdk.LoadBanner(AdBannerSize::Standard(), AdBannerPosition::Bottom);
    sdk.DisplayBanner();
    // DisplayBanner before the load has ended is remembered, not lost: the strip appears below
    // without a second call.
    EXPECT_FALSE(sdk.bannerVisible()) << "not before it has loaded";
    EXPECT_EQ(PlainBounds(), RectF{});
    hw.StepSeconds(0.6f);
    EXPECT_TRUE(sdk.bannerVisible());
    // y counts upwards from the bottom of the screen, so the bottom strip covers 0 to 50 over the
    // full width.
    EXPECT_EQ(PlainBounds(), (RectF{0.f, 0.f, 800.f, 50.f}));

    // A point well above the strip belongs to the game, while the click at a height of 25 lands on
    // the banner.
    hw.MouseMove({400.f, 300.f});
    hw.Step();
    EXPECT_FALSE(hw.world().input.IsPointerOverUI());
    Click({400.f, 25.f});
    EXPECT_TRUE(hw.world().input.IsPointerOverUI());
    hw.Step();
    sdk.HideBanner();
    EXPECT_EQ(PlainBounds(), RectF{});

    // No frame runs between this call and the check, so a banner that has loaded before moves
    // without a new wait. Its top edge is the screen's: 600 - 50 = 550.
    sdk.LoadBanner(AdBannerSize::Standard(), AdBannerPosition::Top);
    sdk.DisplayBanner();
    EXPECT_EQ(PlainBounds(), (RectF{0.f, 550.f, 800.f, 50.f}));
    Events seen = Take();
    std::erase(seen, "available");  // the rewarded video loads by itself meanwhile
    EXPECT_EQ(seen, (Events{"bannerLoaded", "bannerClicked"}));
}

// A sleeping loop wakes when a load ends and when the banner's next creative is due, and runs
// every frame of a rewarded video.
TEST_F(HouseAdSdkTest, WakesTheSleepingLoopForItsLoadsTheBannersTurnAndEveryFrameOfAVideo) {
    World& w = hw.world();
    // Before Init the SDK asks for no frame at all, so the loop may sleep without end.
    EXPECT_EQ(w.SecondsUntilNextFrame(), FrameDue::kNever);
    sdk.Init("key");  // the rewarded video loads by itself
    sdk.LoadBanner(AdBannerSize::Standard(), AdBannerPosition::Bottom);
    sdk.DisplayBanner();
    // The two loads began at the same moment, so the loop has to wake once for both, after the
    // delay of 0.5.
    EXPECT_NEAR(w.SecondsUntilNextFrame(), 0.5, 1e-6);
    hw.StepSeconds(0.6f);
    hw.Step();  // the events of the loads go out
    ASSERT_TRUE(sdk.bannerVisible());
    const double now = w.time.realtimeAsDouble();
    const double turn = HouseAdSdk::kBannerRotationSeconds;
    // The turns lie on whole multiples of the rotation time on the real-time clock, not on a count
    // from the banner's load. At 2.3 turns, for example, 0.7 of a turn is left to wait.
    EXPECT_NEAR(w.SecondsUntilNextFrame(), turn - std::fmod(now, turn), 1e-6);

    sdk.ShowRewardedVideo();
    EXPECT_EQ(w.SecondsUntilNextFrame(), 0.0);
}

// The manager and the house SDK together: a hint asked for by video arrives when the video ends.
TEST(HouseAdsWithManager, ARewardedVideoPaysOutToTheListenerAndTheInterstitialComesBack) {
    HeadlessWorld hw;
    HouseAdSettings s;
    s.loadDelaySeconds = 0.2f;
    s.rewardedVideoSeconds = 3.f;
    s.interstitialFirstSeconds = s.interstitialIntervalSeconds = 0.f;
    HouseAdSdk& house = InstallHouseAds(hw.world(), s);
    AdsManager& ads = hw.world().CreateObject("AdsManager").AddComponent<AdsManager>();
    // The key is set before the first frame runs. This test does not call Init on the house SDK,
    // so the manager has to do it, and a load without a key would fail.
    ads.AppKey = "key";
    hw.StepSeconds(1.5f);
    ASSERT_TRUE(ads.HasRewardedVideo());
    ASSERT_TRUE(house.IsInterstitialReady());

    LifeTracked hints;
    int rewards = 0;
    ads.onRewardedVideoCallBack.Add(hints, [&](const AdSdkPlacement&) { ++rewards; });
    ads.ShowRewardedAd();
    // Just past the 3 seconds of the video, so the reward has reached the listener while the
    // advert is still on the screen.
    hw.StepSeconds(3.1f);
    EXPECT_EQ(rewards, 1);
    // Reaching its end does not close a video, so it is closed here to make room for the
    // interstitial.
    house.CloseAd();

    ads.ShowInterstitial(true);
    EXPECT_EQ(house.showing(), HouseAdSdk::FullScreen::Interstitial);
    house.CloseAd();
    // The test asks for no load itself. The interstitial can become ready again only because the
    // manager requests the next one after the closing.
    EXPECT_TRUE(hw.StepUntil([&] { return house.IsInterstitialReady(); }, 120));
}

}  // namespace

TEST(HouseAdLayout, TheCloseButtonGrowsWithTheScreen) {
    struct Case {
        int width, height;
        float side;
    };
    // The expected sides follow the shorter side of the screen, at 11/120 of it: 720 gives 66 and
    // 1080 gives 99, and turning 1280x720 upright changes nothing. For 360 that would be 33, so
    // the smallest size of 44 applies.
    for (const Case& c :
         {Case{640, 360, 44.f}, Case{1280, 720, 66.f}, Case{1920, 1080, 99.f}, Case{720, 1280, 66.f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        HeadlessWorld hw{{.screenWidth = c.width, .screenHeight = c.height}};
        HouseAdSdk& sdk = InstallHouseAds(hw.world());
        const RectF r = sdk.CloseButtonRect();
        EXPECT_NEAR(r.width, c.side, 0.01f);
        // The button may grow only as far as it still lies within the right and top edges.
        EXPECT_LE(r.xMax(), static_cast<float>(c.width));
        EXPECT_LE(r.yMax(), static_cast<float>(c.height));
    }
}
