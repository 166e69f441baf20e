/*
 * Keeps one active advert manager and passes the game's banner, interstitial and rewarded-video
 * calls to the world's AdSdk service. Awake claims Instance or marks the object as a duplicate,
 * OnEnable finds the SDK and subscribes the handlers, and Start initialises it and schedules the
 * first interstitial and banner. From then on the SDK's events drive further interstitial requests
 * and the handing out of rewards. Without a service sdk_ stays null and the advert calls do
 * nothing.
 */
#include "ads/AdsManager.hpp"

#include <exception>
#include <string>

#include "platform/World.hpp"

namespace tessaro {

Ref<AdsManager> AdsManager::Instance;

namespace {
// A manager whose object is already on its way out no longer counts.
bool Alive(const AdsManager* m) {
    return m && !m->sceneObject().destroyRequested();
}
}  // namespace

void AdsManager::Awake() {
    // A manager already marked for destruction does not block its successor. If A is on its way
    // out when B wakes, B takes over Instance; if A is still active, B removes itself.
    if (AdsManager* live = Instance.get(); live != this && Alive(live)) {
        // OnEnable and Start test this flag, so a duplicate never subscribes or initialises the
        // SDK even if they still run before its object goes.
        duplicate_ = true;
        world().Destroy(&sceneObject());
        return;
    }
    Instance = this;
}

void AdsManager::OnEnable() {
    if (duplicate_) return;
    // Looked up again at each enable. It has to be found before Start, because InitAdSdk gives up
    // when sdk_ is null.
    sdk_ = world().FindService<AdSdk>();
    if (!sdk_) {
        world().log.Warning("No advertising SDK is installed; adverts are off", &sceneObject());
        return;
    }
    SubscribeHandlers();
}

void AdsManager::Start() {
    if (duplicate_) return;
    // Counts on OnEnable having subscribed the handlers first, so that events raised during
    // initialisation reach them.
    InitAdSdk();
}

void AdsManager::OnDisable() {
    subscriptions_.clear();
}

void AdsManager::OnDestroy() {
    // The handlers capture this, so no subscription may outlive the manager. Clearing a list that
    // OnDisable has already emptied does no harm.
    subscriptions_.clear();
    // Only the holder clears Instance. A duplicate, or an old manager whose successor has already
    // taken over, leaves it alone.
    if (Instance.get() == this) Instance.reset();
}

void AdsManager::SubscribeHandlers() {
    // Dropping the old subscriptions first keeps each event at one handler call; a doubled reward
    // event would notify the listeners twice.
    subscriptions_.clear();
    // Needs a non-null sdk_, which OnEnable checks before calling.
    AdSdk& s = *sdk_;
    auto add = [this](AdSdkSubscription sub) { subscriptions_.push_back(std::move(sub)); };
    add(s.onInterstitialAdReady.Subscribe([this] { InterstitialAdReadyEvent(); }));
    add(s.onInterstitialAdLoadFailed.Subscribe(
        [this](const AdSdkError& e) { InterstitialAdLoadFailedEvent(e); }));
    add(s.onInterstitialAdShowSucceeded.Subscribe([this] { InterstitialAdShowSucceededEvent(); }));
    add(s.onInterstitialAdShowFailed.Subscribe(
        [this](const AdSdkError& e) { InterstitialAdShowFailedEvent(e); }));
    add(s.onInterstitialAdClosed.Subscribe([this] { InterstitialAdClosedEvent(); }));
    add(s.onInterstitialAdClicked.Subscribe([this] { InterstitialAdClickedEvent(); }));
    add(s.onInterstitialAdOpened.Subscribe([this] { InterstitialAdOpenedEvent(); }));
    add(s.onBannerAdLoaded.Subscribe([this] { BannerAdLoadedEvent(); }));
    add(s.onBannerAdLoadFailed.Subscribe([this](const AdSdkError& e) { BannerAdLoadFailedEvent(e); }));
    add(s.onBannerAdClicked.Subscribe([this] { BannerAdClickedEvent(); }));
    add(s.onBannerAdScreenPresented.Subscribe([this] { BannerAdScreenPresentedEvent(); }));
    add(s.onBannerAdScreenDismissed.Subscribe([this] { BannerAdScreenDismissedEvent(); }));
    add(s.onBannerAdLeftApplication.Subscribe([this] { BannerAdLeftApplicationEvent(); }));
    add(s.onRewardedVideoAdOpened.Subscribe([this] { RewardedVideoAdOpenedEvent(); }));
    add(s.onRewardedVideoAdClosed.Subscribe([this] { RewardedVideoAdClosedEvent(); }));
    add(s.onRewardedVideoAvailabilityChanged.Subscribe(
        [this](const bool& available) { RewardedVideoAvailabilityChangedEvent(available); }));
    add(s.onRewardedVideoAdStarted.Subscribe([this] { RewardedVideoAdStartedEvent(); }));
    add(s.onRewardedVideoAdEnded.Subscribe([this] { RewardedVideoAdEndedEvent(); }));
    add(s.onRewardedVideoAdRewarded.Subscribe(
        [this](const AdSdkPlacement& p) { RewardedVideoAdRewardedEvent(p); }));
    add(s.onRewardedVideoAdShowFailed.Subscribe(
        [this](const AdSdkError& e) { RewardedVideoAdShowFailedEvent(e); }));
}

// ---- interstitials and banners -----------------------------------------------------------------

void AdsManager::InitAdSdk() {
    if (!sdk_) return;
    sdk_->Init(AppKey);
    // The two routines run side by side, each with its own one-second wait, so the banner does not
    // depend on the interstitial.
    StartRoutine(RequestAdSdk());
    StartRoutine(RequestAdSdkBanners());
}

FrameRoutine AdsManager::RequestAdSdk() {
    // The delay also spaces out retries: InterstitialAdLoadFailedEvent starts this routine again,
    // so repeated failures ask about once a second instead of in a tight loop.
    WaitForSeconds wait(1.f);
    co_await wait;
    LoadInterStitials();
}

FrameRoutine AdsManager::RequestAdSdkBanners() {
    WaitForSeconds wait(1.f);
    co_await wait;
    if (sdk_) sdk_->LoadBanner(AdBannerSize::Standard(), AdBannerPosition::Bottom);
}

void AdsManager::LoadInterStitials() {
    if (sdk_) sdk_->LoadInterstitial();
}

void AdsManager::ShowBanner() {
    if (sdk_) sdk_->DisplayBanner();
}

void AdsManager::HideBanner() {
    if (sdk_) sdk_->HideBanner();
}

void AdsManager::ShowInterstitial(bool isSceneSwitch) {
    // When nothing is ready this returns before the overlay appears, so the player never sees a
    // loader without an advert to follow.
    if (!sdk_ || !sdk_->IsInterstitialReady()) return;
    if (isSceneSwitch) {
        // The caller changes the scene shortly after; an overlay would go with the old scene.
        sdk_->ShowInterstitial();
        return;
    }
    ShowAdLoader();
    // Started whether or not an overlay could be made; an unset AdLoader template costs the
    // overlay, not the advert.
    StartRoutine(ShowAD());
}

void AdsManager::ShowAdLoader() {
    if (LoaderObj) return;
    SceneObject* overlay = Instantiate(AdLoader, "AdLoader", false);
    if (!overlay) return;
    PlaceOnCanvas(*overlay);
    LoaderObj = overlay;
}

FrameRoutine AdsManager::ShowAD() {
    if (sdk_) sdk_->ShowInterstitial();
    // Real time: the overlay must go even while the game is paused.
    WaitForRealSeconds wait(2.f);
    co_await wait;
    // The overlay may have gone already, for instance with its canvas; the reference then gives
    // null and there is nothing to destroy.
    if (SceneObject* overlay = LoaderObj.get()) world().Destroy(overlay);
    // Cleared at once, so that ShowAdLoader can make a new overlay without waiting for the old
    // object to disappear.
    LoaderObj.reset();
}

void AdsManager::InterstitialAdReadyEvent() {}
void AdsManager::InterstitialAdLoadFailedEvent(const AdSdkError&) {
    StartRoutine(RequestAdSdk());
}
void AdsManager::InterstitialAdShowSucceededEvent() {
    StartRoutine(RequestAdSdk());
}
void AdsManager::InterstitialAdShowFailedEvent(const AdSdkError&) {}
void AdsManager::InterstitialAdClosedEvent() {
    StartRoutine(RequestAdSdk());
}
void AdsManager::InterstitialAdClickedEvent() {}
void AdsManager::InterstitialAdOpenedEvent() {}
void AdsManager::BannerAdLoadedEvent() {}
void AdsManager::BannerAdLoadFailedEvent(const AdSdkError&) {}
void AdsManager::BannerAdClickedEvent() {}
void AdsManager::BannerAdScreenPresentedEvent() {}
void AdsManager::BannerAdScreenDismissedEvent() {}
void AdsManager::BannerAdLeftApplicationEvent() {}

// ---- rewarded videos -------------------------------------------------------------------------

bool AdsManager::HasRewardedVideo() const {
    return sdk_ && sdk_->IsRewardedVideoAvailable();
}

void AdsManager::ShowRewardedAd() {
    // HasRewardedVideo is false for a null sdk_, which makes the call through the pointer valid.
    if (HasRewardedVideo()) sdk_->ShowRewardedVideo();
}

void AdsManager::RewardedVideoAdOpenedEvent() {}
// Closing a video grants nothing. Listeners are called from RewardedVideoAdRewardedEvent alone.
void AdsManager::RewardedVideoAdClosedEvent() {}
void AdsManager::RewardedVideoAvailabilityChangedEvent(bool) {}
void AdsManager::RewardedVideoAdStartedEvent() {}
void AdsManager::RewardedVideoAdEndedEvent() {}
void AdsManager::RewardedVideoAdShowFailedEvent(const AdSdkError&) {}

void AdsManager::RewardedVideoAdRewardedEvent(const AdSdkPlacement& placement) {
    // The listeners registered now, whatever they add or remove while being called.
    const auto listeners = onRewardedVideoCallBack.Snapshot();
    // The token and the world are taken before any listener runs, because a listener may destroy
    // this manager. The token then tells that it is gone, and logging goes on through the local w.
    const std::weak_ptr<void> self = LifeToken();
    World& w = world();
    int called = 0;
    for (const RewardedVideoCallBacks::Listener& listener : *listeners) {
        // Tested just before each call, so a listener whose owner was destroyed by an earlier
        // listener is skipped too.
        if (!listener.ownerAlive()) continue;
        std::string failure;
        try {
            listener.callBack(placement);
            // Reached only when the listener returns normally; one that throws is not counted.
            ++called;
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown exception";
        }
        // A listener may have destroyed this manager; then nothing of it may be touched.
        const SceneObject* context = self.expired() ? nullptr : &sceneObject();
        // The first failure ends the round. If the second of three listeners throws, the first has
        // already run and the third is not called.
        if (!failure.empty()) {
            w.log.Warning("Rewarded video listener failed: " + failure, context);
            w.log.Info("Reward not given", context);
            return;
        }
    }
    // Zero means that no listener was registered or that the owners of all of them were gone.
    if (called == 0) w.log.Info("Reward not given", self.expired() ? nullptr : &sceneObject());
}

}  // namespace tessaro
