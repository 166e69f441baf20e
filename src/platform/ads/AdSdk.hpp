#pragma once
// AdSdk: the advertising SDK as the game sees it — banners, interstitials (full-screen adverts) and
// rewarded videos. Exactly the operations and events the ads manager uses.
//
// An SDK is an engine service (World::AddService); the ads manager finds it with
// World::FindService<AdSdk>(). Every event is raised on the main thread from the frame loop
// (the service's BeginFrame), never inside the operation that caused it, so a handler may call the
// SDK again freely.
#include <string_view>

#include "platform/World.hpp"
#include "platform/ads/AdSdkEvent.hpp"
#include "platform/ads/AdSdkTypes.hpp"

namespace tessaro {

class AdSdk : public EngineService {
  public:
    // Afterwards adverts can be loaded and events are delivered.
    virtual void Init(std::string_view appKey) = 0;

    // Ends either in a ready interstitial (IsInterstitialReady) or in onInterstitialAdLoadFailed.
    virtual void LoadInterstitial() = 0;
    // True exactly when an interstitial can be shown at once.
    virtual bool IsInterstitialReady() const = 0;
    // Covers the screen with the advert; show-succeeded and, when the user closes it, closed follow.
    virtual void ShowInterstitial() = 0;

    // Prepares a banner of `size` at `position`; DisplayBanner and HideBanner switch it.
    virtual void LoadBanner(AdBannerSize size, AdBannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;

    // True exactly when a rewarded video can be shown at once.
    virtual bool IsRewardedVideoAvailable() const = 0;
    // Plays a video; onRewardedVideoAdRewarded follows when the user has earned the reward.
    virtual void ShowRewardedVideo() = 0;

    // True while a full-screen advert (interstitial or rewarded video) covers the game. The SDK
    // never changes the game's clock; the game holds its own clock while this is true.
    virtual bool IsShowingFullScreen() const = 0;

    // Interstitial events.
    AdSdkEvent<> onInterstitialAdReady;
    AdSdkEvent<AdSdkError> onInterstitialAdLoadFailed;
    AdSdkEvent<> onInterstitialAdShowSucceeded;
    AdSdkEvent<AdSdkError> onInterstitialAdShowFailed;
    AdSdkEvent<> onInterstitialAdClosed;
    AdSdkEvent<> onInterstitialAdClicked;
    AdSdkEvent<> onInterstitialAdOpened;

    // Banner events.
    AdSdkEvent<> onBannerAdLoaded;
    AdSdkEvent<AdSdkError> onBannerAdLoadFailed;
    AdSdkEvent<> onBannerAdClicked;
    AdSdkEvent<> onBannerAdScreenPresented;
    AdSdkEvent<> onBannerAdScreenDismissed;
    AdSdkEvent<> onBannerAdLeftApplication;

    // Rewarded video events.
    AdSdkEvent<> onRewardedVideoAdOpened;
    AdSdkEvent<> onRewardedVideoAdClosed;
    AdSdkEvent<bool> onRewardedVideoAvailabilityChanged;
    AdSdkEvent<> onRewardedVideoAdStarted;
    AdSdkEvent<> onRewardedVideoAdEnded;
    AdSdkEvent<AdSdkPlacement> onRewardedVideoAdRewarded;
    AdSdkEvent<AdSdkError> onRewardedVideoAdShowFailed;
};

}  // namespace tessaro
