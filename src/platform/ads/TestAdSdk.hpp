#pragma once
// TestAdSdk: an advertising SDK for unit tests. It records what the game asks of it and raises
// the events a test scripts, each at a chosen frame, from BeginFrame as a real SDK does (on the
// main thread through the frame loop, never inside the call that caused it).
//
//   auto& sdk = world.AddService(std::make_unique<TestAdSdk>(world));
//   sdk.MakeInterstitialReady(sdk.frame() + 1);   // ready from the next frame on
//   sdk.DeliverReward(sdk.frame() + 5);
//
// A scripted frame is a World::time.frameCount() value; an event scripted for a frame that has
// passed goes out on the next frame. Shows raise their opened and show-succeeded events on the
// next frame; an interstitial closes only when the test closes it, a rewarded video when its reward
// is delivered. Between show and close IsShowingFullScreen is true.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/World.hpp"
#include "platform/ads/AdSdk.hpp"

namespace tessaro {

class TestAdSdk : public AdSdk {
  public:
    struct Request {
        int frame = 0;
        double gameTime = 0.0;
        double realTime = 0.0;
    };

    explicit TestAdSdk(World& world) : world_(world) {}

    // State the test may set at any time (no event is raised for a direct change).
    bool interstitialReady = false;
    bool rewardedVideoAvailable = false;
    // Every interstitial load request makes one ready on the following frame.
    bool fillEveryLoad = false;
    // A full-screen advert covers the game (set by the shows, cleared by the closes).
    bool fullScreenShowing = false;

    // What the game asked for.
    int initCount = 0;
    std::string appKey;
    std::vector<Request> interstitialLoads;
    std::vector<Request> interstitialShows;
    std::vector<Request> bannerLoads;
    AdBannerSize bannerSize;
    AdBannerPosition bannerPosition = AdBannerPosition::Top;
    bool bannerDisplayed = false;
    int rewardedVideoShows = 0;

    int frame() const { return world_.time.frameCount(); }

    // Scripts. Each runs at the start of `atFrame` (or the next frame when that has passed).
    void At(int atFrame, std::function<void(TestAdSdk&)> action);
    // interstitialReady becomes true, then the ready event.
    void MakeInterstitialReady(int atFrame);
    // interstitialReady becomes false, then the load-failed event.
    void FailInterstitialLoad(int atFrame, AdSdkError error = {AdSdkErrorCode::LoadFailed, "Load failed"});
    // The ended event, then the rewarded event with `placement`; the video closes.
    void DeliverReward(int atFrame, AdSdkPlacement placement = {"DefaultRewardedVideo", "Hint", 1});
    void CloseInterstitial(int atFrame);
    void FailBannerLoad(int atFrame, AdSdkError error = {AdSdkErrorCode::NoFill, "No fill"});

    // AdSdk.
    void Init(std::string_view key) override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return interstitialReady; }
    void ShowInterstitial() override;
    void LoadBanner(AdBannerSize size, AdBannerPosition position) override;
    void DisplayBanner() override { bannerDisplayed = true; }
    void HideBanner() override { bannerDisplayed = false; }
    bool IsRewardedVideoAvailable() const override { return rewardedVideoAvailable; }
    void ShowRewardedVideo() override;
    bool IsShowingFullScreen() const override { return fullScreenShowing; }

    void BeginFrame() override;
    // Scripts count in frames: every frame while one waits.
    void AddFrameDue(FrameDue& due) const override {
        if (!scripted_.empty()) due.Now();
    }

  private:
    struct Scripted {
        int frame = 0;
        long long order = 0;
        std::function<void(TestAdSdk&)> action;
    };
    Request Stamp() const;
    void Next(std::function<void(TestAdSdk&)> action) { At(frame() + 1, std::move(action)); }

    World& world_;
    std::vector<Scripted> scripted_;
    long long order_ = 0;
};

}  // namespace tessaro
