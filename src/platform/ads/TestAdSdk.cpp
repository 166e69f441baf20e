/*
 * Calls from the game are counted or stamped into public fields at once, while the events they
 * lead to wait as closures in scripted_ until BeginFrame runs them. At is the one way into that
 * queue: the scripting methods pass it the test's frame, and the shows reach it through Next with
 * the following frame. A flag that belongs to an event changes before that event is raised, so a
 * handler that queries the SDK sees the matching state.
 */
#include "platform/ads/TestAdSdk.hpp"

#include <algorithm>

namespace tessaro {

TestAdSdk::Request TestAdSdk::Stamp() const {
    return {frame(), world_.time.timeAsDouble(), world_.time.realtimeAsDouble()};
}

void TestAdSdk::At(int atFrame, std::function<void(TestAdSdk&)> action) {
    // The growing order_ value keeps scripts for the same frame in the order they were added.
    scripted_.push_back({atFrame, order_++, std::move(action)});
}

void TestAdSdk::MakeInterstitialReady(int atFrame) {
    At(atFrame, [](TestAdSdk& s) {
        s.interstitialReady = true;
        s.onInterstitialAdReady.Raise();
    });
}

void TestAdSdk::FailInterstitialLoad(int atFrame, AdSdkError error) {
    At(atFrame, [error](TestAdSdk& s) {
        s.interstitialReady = false;
        s.onInterstitialAdLoadFailed.Raise(error);
    });
}

void TestAdSdk::DeliverReward(int atFrame, AdSdkPlacement placement) {
    At(atFrame, [placement](TestAdSdk& s) {
        s.onRewardedVideoAdEnded.Raise();
        s.onRewardedVideoAdRewarded.Raise(placement);
        // Still true while the ended and rewarded handlers run, and cleared before the closed
        // event: a closed handler that starts another show sets it again, and clearing it
        // afterwards would wipe that out.
        s.fullScreenShowing = false;
        s.onRewardedVideoAdClosed.Raise();
    });
}

void TestAdSdk::CloseInterstitial(int atFrame) {
    At(atFrame, [](TestAdSdk& s) {
        s.fullScreenShowing = false;
        s.onInterstitialAdClosed.Raise();
    });
}

void TestAdSdk::FailBannerLoad(int atFrame, AdSdkError error) {
    At(atFrame, [error](TestAdSdk& s) { s.onBannerAdLoadFailed.Raise(error); });
}

void TestAdSdk::Init(std::string_view key) {
    ++initCount;
    appKey = std::string(key);
}

void TestAdSdk::LoadInterstitial() {
    interstitialLoads.push_back(Stamp());
    // With filling on, a load requested in frame 10 is ready in frame 11.
    if (fillEveryLoad) MakeInterstitialReady(frame() + 1);
}

void TestAdSdk::ShowInterstitial() {
    interstitialShows.push_back(Stamp());
    if (!interstitialReady) {
        Next([](TestAdSdk& s) {
            s.onInterstitialAdShowFailed.Raise({AdSdkErrorCode::NotReady, "No interstitial ready"});
        });
        return;
    }
    // A show uses up the ready advert, so a second show without another one made ready takes the
    // failure path above.
    interstitialReady = false;
    fullScreenShowing = true;
    Next([](TestAdSdk& s) {
        s.onInterstitialAdOpened.Raise();
        s.onInterstitialAdShowSucceeded.Raise();
    });
}

void TestAdSdk::LoadBanner(AdBannerSize size, AdBannerPosition position) {
    bannerLoads.push_back(Stamp());
    bannerSize = size;
    bannerPosition = position;
}

void TestAdSdk::ShowRewardedVideo() {
    ++rewardedVideoShows;
    fullScreenShowing = true;
    Next([](TestAdSdk& s) {
        s.onRewardedVideoAdOpened.Raise();
        s.onRewardedVideoAdStarted.Raise();
    });
}

void TestAdSdk::BeginFrame() {
    const int now = frame();
    // Scripts added while these run (a handler asking for a show) wait for a later frame.
    std::vector<Scripted> due;
    // Due scripts are moved out before any of them runs, because an action may call At, and
    // growing scripted_ during this walk would invalidate the iterator.
    for (auto it = scripted_.begin(); it != scripted_.end();) {
        if (it->frame <= now) {
            due.push_back(std::move(*it));
            it = scripted_.erase(it);
        } else {
            ++it;
        }
    }
    // Scripts added for frames 7, 5 and 5 that all come due together run as 5, 5, 7, the two equal
    // ones in the order they were added.
    std::stable_sort(due.begin(), due.end(), [](const Scripted& a, const Scripted& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });
    if (!due.empty()) world_.NoteActivity();
    for (auto& s : due) s.action(*this);
}

}  // namespace tessaro
