#pragma once
// AdsManager: the game's only contact with the advertising SDK, and the home of the rating, age and
// IP-permission prompts.
//
// One manager serves the game: it is reached through AdsManager::Instance, which every caller
// tests first (without a manager the game runs the same, without adverts and prompts). A second
// manager created while one lives removes its own object at once and takes no part. The manager
// does not keep itself across scene loads; the scene set-up does that (see AdsSetup.hpp).
//
// The SDK is the world's AdSdk service. Its events reach the manager's handlers on the main thread;
// the handlers are subscribed while the manager is enabled.
//
// Everything the manager puts on screen (the advert overlay, pop-ups, loading screens) is a copy of
// a scene template placed under CanvasObj, which the main menu and the game scene set to their own
// canvas when they start.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/RewardedVideoCallBacks.hpp"
#include "platform/Component.hpp"
#include "platform/Drawable.hpp"
#include "platform/Ref.hpp"
#include "platform/SceneObject.hpp"
#include "platform/ads/AdSdk.hpp"
#include "platform/ads/AdSdkTypes.hpp"

namespace tessaro {

class PopUpDialog;

class AdsManager : public Component {
  public:
    // A scene template: makes a new copy of its object (a root object) and returns it.
    using Template = std::function<SceneObject&()>;

    // The SDK application key, given at initialisation (a setting of the scene; see AdsSetup.hpp).
    std::string AppKey;
    // The active manager; empty when none lives.
    static Ref<AdsManager> Instance;
    // Parent of all the manager puts on screen; none: placed at the root.
    Ref<SceneObject> CanvasObj;
    // The overlay shown while a full-screen advert opens.
    Template AdLoader;
    // Notified when a rewarded video grants its reward.
    RewardedVideoCallBacks onRewardedVideoCallBack;
    // The pop-up (its object carries a PopUpDialog).
    Template DialogBox;
    // The loading screen (its object carries a LoadingScreen).
    Template Loading;
    // The overlay currently shown, if any.
    Ref<SceneObject> LoaderObj;

    void SetCanvas(SceneObject* parent) { CanvasObj = parent; }
    SceneObject* GetCanvas() const { return CanvasObj.get(); }

    // Load a scene behind a copy of the loading screen placed on the canvas.
    void LoadScene(const std::string& sceneName);
    void LoadScene(int sceneIndex);

    void ShowBanner();
    void HideBanner();
    bool HasRewardedVideo() const;
    // Shows a rewarded video when one is available; otherwise nothing.
    void ShowRewardedAd();
    void LoadInterStitials();
    // Shows the overlay unless one is shown already.
    void ShowAdLoader();
    // Nothing when no interstitial is ready. A scene switch shows the advert alone; otherwise the
    // overlay comes first and goes 2 s of real time later.
    void ShowInterstitial(bool isSceneSwitch = false);

    // Prompts: two-button pop-ups without a picture or a bottom line.
    void ShowRateUsPopUp();
    void ShowIPPermissionPopUp();
    void AskConsent();
    void ShowAgePopUp();
    // A pop-up of one of three forms: one button with `instruction` when `negativeButtonText` is
    // empty and `instruction` is not; one button without instruction when `instruction` is empty;
    // otherwise two buttons.
    void ShowPopUp(const std::string& popUpName, const std::string& heading,
                   const std::string& positiveButtonText, const std::string& negativeButtonText = {},
                   const std::string& instruction = {}, std::shared_ptr<Sprite> image = nullptr);

    // Stores the consent answer ("UserConsent" "True"/"False", "ConsentReceived" "true").
    void SetConsent(bool consent);

    // The SDK in use (the world's AdSdk service), or nullptr.
    AdSdk* sdk() const { return sdk_; }
    // True for a manager that found another one alive and removed itself.
    bool isDuplicate() const { return duplicate_; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void InitAdSdk();
    FrameRoutine RequestAdSdk();
    FrameRoutine RequestAdSdkBanners();
    FrameRoutine ShowAD();

    // SDK event handlers.
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const AdSdkError& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const AdSdkError& error);
    void InterstitialAdClosedEvent();
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const AdSdkError& error);
    void BannerAdClickedEvent();
    void BannerAdScreenPresentedEvent();
    void BannerAdScreenDismissedEvent();
    void BannerAdLeftApplicationEvent();
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const AdSdkPlacement& placement);
    void RewardedVideoAdShowFailedEvent(const AdSdkError& error);

    void SubscribeHandlers();
    // A copy of `source` (nullptr, with a warning naming `what`, when the template is unset);
    // `atOrigin` puts it at the world origin without rotation.
    SceneObject* Instantiate(const Template& source, const char* what, bool atOrigin);
    void PlaceOnCanvas(SceneObject& object);
    // A pop-up copy and its dialog; nullptr when the template is unset or carries no dialog.
    PopUpDialog* CreatePopUp(SceneObject*& object);
    void ShowPrompt(const char* popUpName, const char* heading, const char* instruction);
    template <class SceneKey>
    void LoadBehindLoadingScreen(const SceneKey& scene);

    AdSdk* sdk_ = nullptr;
    bool duplicate_ = false;
    std::vector<AdSdkSubscription> subscriptions_;
};

}  // namespace tessaro
