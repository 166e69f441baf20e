#pragma once
// HouseAdSdk: an advertising SDK that needs no network. Its adverts are "house ads" drawn by the
// game itself over everything else (a screen layer above every canvas):
//   - a banner strip at the bottom (or top) of the screen;
//   - an interstitial: a full-screen card advertising another puzzle of the catalogue, closed with
//     the button at its top right;
//   - a rewarded video: a few seconds of animation with a countdown; the reward is granted when it
//     has run to its end, and closing it early grants nothing.
//
// Loads finish `loadDelaySeconds` of real time after they were asked for, or fail when the settings
// say so (a "no fill" setting, or a number of failures for tests). Rewarded videos load by
// themselves after Init and again after each one is shown.
//
// Like a mediation SDK, it caps how often a player sees an interstitial: a loading interstitial
// becomes ready no sooner than `interstitialFirstSeconds` after Init and `interstitialIntervalSeconds`
// after the last one closed (real seconds of play; tests set both to 0). It never advertises the
// content the player is on (`currentContent`).
//
// The SDK never touches the game's clock: the game asks IsShowingFullScreen and holds its own
// clock. While a full-screen advert shows, the game sees none of the frame's presses, releases,
// wheel or keys (the advert withholds them).
//
// Every event is queued and raised from BeginFrame, on the main thread through the frame loop.
// Timing is in real time: adverts run while the game is paused.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.hpp"
#include "platform/Texture.hpp"
#include "platform/World.hpp"
#include "platform/ads/AdSdk.hpp"

namespace tessaro {

// A puzzle the interstitial and the banner advertise.
struct HouseAdCreative {
    std::string title;
    std::shared_ptr<Texture> picture;  // none: a pattern of tiles in `color`
    ColorRGBA color{0.24f, 0.47f, 0.85f, 1.f};
};

struct HouseAdSettings {
    float loadDelaySeconds = 0.5f;      // real seconds from a load request to its outcome
    bool noFill = false;                // every load fails with AdSdkErrorCode::NoFill
    int failNextLoads = 0;              // this many of the next loads (of any kind) fail with LoadFailed
    float rewardedVideoSeconds = 5.f;   // length of a rewarded video
    float rewardedRetrySeconds = 10.f;  // a failed rewarded video load is tried again this much later
    // No interstitial is ready in the first this many real seconds after Init...
    float interstitialFirstSeconds = 120.f;
    // ...nor within this many real seconds after the last one closed.
    float interstitialIntervalSeconds = 180.f;
    // The index in `catalogue` of the content the player is on (the puzzle just played), which no
    // advert shows; -1 or unset: none.
    std::function<int()> currentContent;
    AdSdkPlacement rewardedPlacement{"DefaultRewardedVideo", "Hint", 1};
    // Puzzles to advertise, in turn. Empty: a generic card.
    std::vector<HouseAdCreative> catalogue;
    int screenOrder = 1'000'000;  // above every canvas
};

class HouseAdSdk : public AdSdk, public ScreenLayer {
  public:
    enum class FullScreen { None, Interstitial, RewardedVideo };

    explicit HouseAdSdk(World& world, HouseAdSettings settings = {});
    ~HouseAdSdk() override;
    HouseAdSdk(const HouseAdSdk&) = delete;
    HouseAdSdk& operator=(const HouseAdSdk&) = delete;

    // May be changed at any time; a load in progress takes its outcome from the settings as they
    // are when it ends.
    HouseAdSettings settings;

    // AdSdk. An empty application key leaves the SDK uninitialised: every load then fails.
    void Init(std::string_view appKey) override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return interstitial_.state == Slot::Ready; }
    void ShowInterstitial() override;
    void LoadBanner(AdBannerSize size, AdBannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    bool IsRewardedVideoAvailable() const override { return rewarded_.state == Slot::Ready; }
    void ShowRewardedVideo() override;
    bool IsShowingFullScreen() const override { return showing_ != FullScreen::None; }

    // Engine service: finishes due loads, runs the video clock, raises the queued events.
    void BeginFrame() override;
    // The next load to end, the banner's next creative, every frame of a rewarded video, and the
    // next frame while events wait to be raised.
    void AddFrameDue(FrameDue& due) const override;

    // The banner shows the catalogue's puzzles in turn, each this many real seconds.
    static constexpr double kBannerRotationSeconds = 10.0;

    // Screen layer: the banner and the full-screen adverts, drawn and pressed.
    int ScreenOrder() const override { return settings.screenOrder; }
    void ProcessPointer(Input& input, bool& pointerTaken) override;
    void DrawScreen(DrawList& out) override;

    // State.
    bool initialised() const { return initialised_; }
    bool bannerLoaded() const { return banner_.state == Slot::Ready; }
    bool bannerVisible() const { return bannerLoaded() && bannerDisplayed_ && showing_ == FullScreen::None; }
    FullScreen showing() const { return showing_; }
    // The creative of the interstitial shown (or last shown); nullptr for the generic card.
    const HouseAdCreative* featured() const;
    // Seconds of the rewarded video still to run (0 once it has run to its end).
    float rewardedSecondsLeft() const;
    bool rewardEarned() const { return rewardEarned_; }

    // Closes the full-screen advert shown, as its close button does.
    void CloseAd();

    // Layout of this frame's screen, in pixels (bottom-left origin).
    RectF BannerRect() const;
    RectF CloseButtonRect() const;
    RectF CardRect() const;  // the interstitial's creative, which can be pressed

  private:
    enum class Slot { Empty, Loading, Ready };
    struct Load {
        Slot state = Slot::Empty;
        double due = 0.0;     // real time at which a load ends
        bool filled = false;  // an interstitial loaded and held back by the cap
    };
    enum class Target { None, Close, Card, Banner };

    double Now() const;
    void Queue(std::function<void()> event) { pending_.push_back(std::move(event)); }
    void StartLoad(Load& load, double delay);
    // The outcome of a load ending now: true with `error` filled when it fails.
    bool LoadFails(AdSdkError& error);
    void FinishLoads(double now);
    void BeginFullScreen(FullScreen kind);
    void EndFullScreen();
    Target HitTest(Vec2 point) const;
    void Press(Target target);
    void HandlePointer(Input& input, bool& pointerTaken);

    // Drawing (HouseAdScreens.cpp).
    float Dp() const;
    float FullScreenScale() const;  // pixels per unit of the full-screen adverts' texts and button
    std::shared_ptr<const Texture> Text(const std::string& text, int pixelSize, bool bold);
    float TextWidth(const std::string& text, int pixelSize, bool bold);
    // Centred on `centre`, made smaller when wider than `maxWidth` (0: most of the screen's width).
    void DrawText(DrawList& out, const std::string& text, Vec2 centre, int pixelSize, bool bold,
                  ColorRGBA color, float maxWidth = 0.f);
    void DrawPicture(DrawList& out, const HouseAdCreative* creative, RectF rect, float reveal);
    void DrawCloseButton(DrawList& out);
    void DrawBanner(DrawList& out);
    void DrawInterstitial(DrawList& out);
    void DrawRewardedVideo(DrawList& out);
    const HouseAdCreative* CreativeAt(int index) const;
    // The creative index after `index` in turn, skipping the current content; -1 for the generic card.
    int NextCreative(int index) const;
    // Real time before which a loading interstitial may not become ready.
    double InterstitialAllowedAt() const;

    World& world_;
    bool initialised_ = false;
    Load interstitial_;
    Load banner_;
    Load rewarded_;
    AdBannerSize bannerSize_ = AdBannerSize::Standard();
    AdBannerPosition bannerPosition_ = AdBannerPosition::Bottom;
    bool bannerDisplayed_ = false;

    FullScreen showing_ = FullScreen::None;
    double shownAt_ = 0.0;
    bool rewardEarned_ = false;
    int featuredIndex_ = -1;
    int nextCreative_ = 0;
    double initialisedAt_ = 0.0;
    double lastInterstitialClosedAt_ = -1.0;  // -1: none closed yet
    Target pressed_ = Target::None;

    std::vector<std::function<void()>> pending_;
    std::map<std::string, std::shared_ptr<Texture>> textCache_;
};

// Adds a house-ads SDK to the world as its AdSdk service.
HouseAdSdk& InstallHouseAds(World& world, HouseAdSettings settings = {});

}  // namespace tessaro
