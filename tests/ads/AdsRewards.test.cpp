// Rewarded videos: the listener list and how a reward reaches it.
#include <stdexcept>

#include "AdsFixture.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {

// Asks for a video the way hints do: adds a listener that removes itself when called.
class Asker : public Component {
  public:
    // Counts calls over every registration of this asker, so two registrations and one reward make
    // it 2.
    int rewards = 0;
    std::string placementName;
    void Ask(AdsManager& ads) {
        // The callback captures the manager by reference and this asker by pointer, so neither may
        // go away while the registration could still be called.
        ads.onRewardedVideoCallBack.Add(*this, [this, &ads](const AdSdkPlacement& p) {
            // The callback removes its own registration and then goes on using its captures. The
            // list must therefore keep a running callback alive until it returns.
            ads.onRewardedVideoCallBack.Remove(*this);
            ++rewards;
            placementName = p.placementName;
        });
        ads.ShowRewardedAd();
    }
};

class AdsRewardsTest : public AdsFixture {
  protected:
    // The video is made available before the first frame runs, so the manager meets an SDK that
    // already has one when a test body begins.
    AdsRewardsTest() {
        sdk.rewardedVideoAvailable = true;
        hw.Step();
    }
    // Schedules the reward for the coming frame and runs that frame, so the listeners have been
    // called by the time this returns. No video has to be showing. The placement name is "Menu",
    // which is what an asker records.
    void Reward() {
        sdk.DeliverReward(sdk.frame() + 1, {"Menu", "Hint", 1});
        hw.Step();
    }
    RewardedVideoCallBacks& listeners() { return manager->onRewardedVideoCallBack; }
};

TEST_F(AdsRewardsTest, AListenerRegisteredTwiceIsCalledTwiceByOneReward) {
    Asker& asker = world().CreateObject("Hints").AddComponent<Asker>();
    asker.Ask(*manager);
    hw.StepSeconds(1.f);  // that video ends without a reward: the listener stays
    EXPECT_EQ(listeners().size(), 1u);
    // The first registration is still there, and adding the same owner again makes a second entry
    // instead of replacing the first.
    asker.Ask(*manager);
    EXPECT_EQ(sdk.rewardedVideoShows, 2);

    Reward();
    EXPECT_EQ(asker.rewards, 2);
    EXPECT_EQ(asker.placementName, "Menu");
    EXPECT_TRUE(listeners().empty()) << "each call removed one registration";
    EXPECT_FALSE(hw.LogContains("Reward not given"));
}

TEST_F(AdsRewardsTest, ANotificationCallsExactlyTheListenersRegisteredWhenItBegan) {
    LifeTracked a, b, c;
    std::string calls;
    // The notification works through the two registrations it began with, a and b. What a's
    // callback does to the list counts from the next reward on.
    listeners().Add(a, [&](const AdSdkPlacement&) {
        calls += "a";
        listeners().Remove(b);
        listeners().Add(c, [&](const AdSdkPlacement&) { calls += "c"; });
    });
    listeners().Add(b, [&](const AdSdkPlacement&) { calls += "b"; });

    Reward();
    EXPECT_EQ(calls, "ab") << "b was removed and c added during the notification";
    calls.clear();
    // The list now holds a and c. If a stayed, the second reward would append "a" too and register
    // c once more.
    listeners().Remove(a);
    Reward();
    EXPECT_EQ(calls, "c");
}

TEST_F(AdsRewardsTest, NoListenerOrAFailingOneEndsTheNotificationWithRewardNotGiven) {
    struct Case {
        const char* name;
        std::function<void(const AdSdkPlacement&)> first;  // empty: no listener at all
        bool secondCalled;
        const char* warning;
    };
    // A throw ends the notification, so the second listener is not reached in either exception
    // case. The thrown int does not derive from std::exception, so it has no message and is logged
    // as unknown.
    const Case cases[] = {
        {"no listener", nullptr, false, nullptr},
        {"std exception", [](const AdSdkPlacement&) { throw std::runtime_error("boom"); }, false,
         "Rewarded video listener failed: boom"},
        {"other exception", [](const AdSdkPlacement&) { throw 42; }, false,
         "Rewarded video listener failed: unknown exception"},
        {"well-behaved", [](const AdSdkPlacement&) {}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The world, its log and the list are shared by the cases. Without both clearings a
        // "Reward not given" line or a listener from one case would decide the next.
        world().log.ClearCaptured();
        listeners().Clear();
        LifeTracked first, second;
        bool secondCalled = false;
        // An empty std::function tests false, so the first case registers neither listener.
        if (c.first) {
            listeners().Add(first, c.first);
            listeners().Add(second, [&](const AdSdkPlacement&) { secondCalled = true; });
        }
        Reward();
        EXPECT_EQ(secondCalled, c.secondCalled);
        EXPECT_EQ(hw.LogContains(LogLevel::Info, "Reward not given"), !c.secondCalled);
        if (c.warning) {
            EXPECT_TRUE(hw.LogContains(LogLevel::Warning, c.warning));
        }
    }
    // The game goes on: the next reward reaches the next asker.
    listeners().Clear();
    Asker& asker = world().CreateObject("Hints").AddComponent<Asker>();
    asker.Ask(*manager);
    Reward();
    EXPECT_EQ(asker.rewards, 1);
}

TEST_F(AdsRewardsTest, AListenerWhoseOwnerIsDestroyedIsNeverCalled) {
    Asker& asker = world().CreateObject("Hints").AddComponent<Asker>();
    asker.Ask(*manager);
    world().Destroy(&asker.sceneObject());
    // Runs a frame so that the destruction has taken effect before the list is looked at.
    hw.Step();
    EXPECT_TRUE(listeners().empty());
    Reward();  // would call into the destroyed component
    EXPECT_TRUE(hw.LogContains(LogLevel::Info, "Reward not given"));
}

TEST_F(AdsRewardsTest, AListenerThatDestroysTheManagerLetsTheOthersRunWithoutACrash) {
    LifeTracked a, b;
    bool bCalled = false;
    // The manager goes away in the middle of its own notification, so b can be reached only if the
    // notification does not read the manager's list any more. After the reward neither manager nor
    // listeners() may be used, hence the checks on a local flag and on Instance.
    listeners().Add(a, [&](const AdSdkPlacement&) { world().DestroyImmediate(&manager->sceneObject()); });
    listeners().Add(b, [&](const AdSdkPlacement&) { bCalled = true; });
    Reward();
    EXPECT_TRUE(bCalled);
    EXPECT_FALSE(AdsManager::Instance);
    hw.Step(3);
}

TEST(RewardedVideoCallBacks, RemoveTakesTheOwnersLatestRegistrationAndLeavesEarlierSnapshotsAsTheyWere) {
    RewardedVideoCallBacks list;
    LifeTracked a, b;
    std::string calls;
    // The order is a1, b, a2. Remove(a) takes a2, so the walk over the new snapshot gives "a1b",
    // while the older snapshot keeps its three entries.
    list.Add(a, [&](const AdSdkPlacement&) { calls += "a1"; });
    list.Add(b, [&](const AdSdkPlacement&) { calls += "b"; });
    list.Add(a, [&](const AdSdkPlacement&) { calls += "a2"; });
    list.Add(a, nullptr);  // ignored
    const auto before = list.Snapshot();

    EXPECT_TRUE(list.Remove(a));
    for (const auto& l : *list.Snapshot()) l.callBack({});
    EXPECT_EQ(calls, "a1b");
    EXPECT_EQ(before->size(), 3u);
    // Takes the remaining a1, so the Remove that follows finds nothing and b is the one entry
    // left.
    list.RemoveAll(a);
    EXPECT_FALSE(list.Contains(a));
    EXPECT_FALSE(list.Remove(a));
    EXPECT_EQ(list.size(), 1u);
}

}  // namespace
