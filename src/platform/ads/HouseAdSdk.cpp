/*
 * Keeps three advert slots (interstitial, banner, rewarded video) that go from empty through
 * loading to ready, and at most one full-screen advert on show. Operations only change this state
 * and queue events. BeginFrame then ends the loads that are due, grants the video's reward and
 * raises what is queued, while AddFrameDue tells the frame loop when the next such step is due.
 * Pointer input goes through HitTest to a part of the advert, and a completed press on it closes
 * the advert or queues a click. All times are read from one real-time clock.
 */
#include "platform/ads/HouseAdSdk.hpp"

#include <algorithm>
#include <cmath>

namespace tessaro {

// The world is given this object's address as a screen layer, so the object must stay where it is
// and the world must outlive it.
HouseAdSdk::HouseAdSdk(World& world, HouseAdSettings s) : settings(std::move(s)), world_(world) {
    world_.AddScreenLayer(this);
}

HouseAdSdk::~HouseAdSdk() {
    // Without this the world would keep a pointer to a destroyed layer.
    world_.RemoveScreenLayer(this);
}

// Ownership passes to the world; the reference returned is for changing settings or asking for
// state, not for deleting.
HouseAdSdk& InstallHouseAds(World& world, HouseAdSettings settings) {
    return world.AddService(std::make_unique<HouseAdSdk>(world, std::move(settings)));
}

double HouseAdSdk::Now() const {
    return world_.time.realtimeAsDouble();
}

// ---- operations ------------------------------------------------------------------------------

void HouseAdSdk::Init(std::string_view appKey) {
    // The key itself is never logged.
    if (appKey.empty()) {
        world_.log.Warning("House ads: no application key; adverts will not load");
        return;
    }
    // A second Init must not move initialisedAt_, which would start the wait for the first
    // interstitial again. An Init refused for its empty key can still be followed by a valid one.
    if (initialised_) return;
    initialised_ = true;
    initialisedAt_ = Now();
    // Only rewarded videos load unasked; interstitials and banners wait for their Load call.
    StartLoad(rewarded_, settings.loadDelaySeconds);
}

void HouseAdSdk::StartLoad(Load& load, double delay) {
    // A load in progress or a loaded advert answers a second request as well.
    if (load.state != Slot::Empty) return;
    load.state = Slot::Loading;
    load.filled = false;
    // A negative delay counts as none. The load ends in the first BeginFrame at or after this
    // time, so even a delay of 0 never ends it inside the call.
    load.due = Now() + std::max(0.0, delay);
}

// Call this once per load, when it ends: a failure from failNextLoads uses up one of the count.
// The checks run in order, so failures for a missing Init or for noFill leave that count alone.
bool HouseAdSdk::LoadFails(AdSdkError& error) {
    if (!initialised_) {
        error = {AdSdkErrorCode::NotInitialised, "Not initialised"};
        return true;
    }
    if (settings.noFill) {
        error = {AdSdkErrorCode::NoFill, "No fill"};
        return true;
    }
    if (settings.failNextLoads > 0) {
        --settings.failNextLoads;
        error = {AdSdkErrorCode::LoadFailed, "Load failed"};
        return true;
    }
    return false;
}

// Asking before Init is allowed: the load starts, and its outcome depends on whether Init has
// happened by the time it ends.
void HouseAdSdk::LoadInterstitial() {
    StartLoad(interstitial_, settings.loadDelaySeconds);
}

void HouseAdSdk::ShowInterstitial() {
    // A refusal is also reported through the queue, so the caller hears of it from BeginFrame and
    // not from within this call.
    if (interstitial_.state != Slot::Ready || showing_ != FullScreen::None) {
        Queue([this] {
            onInterstitialAdShowFailed.Raise({AdSdkErrorCode::NotReady, "No interstitial ready"});
        });
        return;
    }
    // The slot is freed on showing, so the game may already load the next interstitial while this
    // one is on screen.
    interstitial_.state = Slot::Empty;
    featuredIndex_ = NextCreative(nextCreative_);
    // The value may equal the catalogue's size, as NextCreative wraps it. With three puzzles and
    // the player on 1, the turns are 0, 2, 0: after 2 the value 3 wraps to 0. When only the
    // generic card is left (-1), the turn stays where it was.
    if (featuredIndex_ >= 0) nextCreative_ = featuredIndex_ + 1;
    BeginFullScreen(FullScreen::Interstitial);
    Queue([this] { onInterstitialAdOpened.Raise(); });
    Queue([this] { onInterstitialAdShowSucceeded.Raise(); });
}

void HouseAdSdk::LoadBanner(AdBannerSize size, AdBannerPosition position) {
    // Size and position apply at once, even when a banner is already loaded. A second call
    // therefore moves or resizes that banner without another loaded event.
    bannerSize_ = size;
    bannerPosition_ = position;
    StartLoad(banner_, settings.loadDelaySeconds);
}

void HouseAdSdk::DisplayBanner() {
    // This only records the wish. The banner appears once it is also loaded and no full-screen
    // advert shows, so the order of LoadBanner and DisplayBanner does not matter.
    bannerDisplayed_ = true;
}

void HouseAdSdk::HideBanner() {
    bannerDisplayed_ = false;
}

void HouseAdSdk::ShowRewardedVideo() {
    if (rewarded_.state != Slot::Ready || showing_ != FullScreen::None) {
        Queue([this] {
            onRewardedVideoAdShowFailed.Raise({AdSdkErrorCode::NotReady, "No rewarded video ready"});
        });
        return;
    }
    rewarded_.state = Slot::Empty;
    // The flag is still set after an earlier video that ran to its end; left so, BeginFrame would
    // never grant this one's reward.
    rewardEarned_ = false;
    BeginFullScreen(FullScreen::RewardedVideo);
    Queue([this] { onRewardedVideoAvailabilityChanged.Raise(false); });
    Queue([this] { onRewardedVideoAdOpened.Raise(); });
    Queue([this] { onRewardedVideoAdStarted.Raise(); });
}

void HouseAdSdk::BeginFullScreen(FullScreen kind) {
    showing_ = kind;
    shownAt_ = Now();
    // A press begun on what was on screen before must not be completed on the advert.
    pressed_ = Target::None;
}

void HouseAdSdk::EndFullScreen() {
    // This must read showing_ before it is cleared. Only an interstitial starts the interval;
    // closing a rewarded video does not delay the next interstitial.
    if (showing_ == FullScreen::Interstitial) lastInterstitialClosedAt_ = Now();
    showing_ = FullScreen::None;
    pressed_ = Target::None;
}

// The advert is gone from the state at once, while the closed event follows from BeginFrame. A
// video closed early earns nothing, because BeginFrame grants a reward only while the video is
// showing. With nothing showing, the call does nothing.
void HouseAdSdk::CloseAd() {
    switch (showing_) {
        case FullScreen::None:
            return;
        case FullScreen::Interstitial:
            EndFullScreen();
            Queue([this] { onInterstitialAdClosed.Raise(); });
            return;
        case FullScreen::RewardedVideo:
            EndFullScreen();
            Queue([this] { onRewardedVideoAdClosed.Raise(); });
            StartLoad(rewarded_, settings.loadDelaySeconds);
            return;
    }
}

const HouseAdCreative* HouseAdSdk::featured() const {
    return CreativeAt(featuredIndex_);
}

// Tries each index once, starting at `index` and wrapping round, and returns the first that is not
// the current content. With three puzzles, index 4 and current content 1, it tries 4 % 3 = 1,
// skips it and returns 2. An empty catalogue gives -1.
int HouseAdSdk::NextCreative(int index) const {
    const int count = static_cast<int>(settings.catalogue.size());
    if (count == 0) return -1;
    const int current = settings.currentContent ? settings.currentContent() : -1;
    for (int k = 0; k < count; ++k) {
        const int candidate = (std::max(0, index) + k) % count;
        if (candidate != current) return candidate;
    }
    return -1;  // the catalogue holds only what the player is on: the generic card
}

// The later of two limits counts. With Init at 10 s and the default settings the first is 130 s;
// after an interstitial closed at 400 s the result is 580 s. Negative settings count as 0.
double HouseAdSdk::InterstitialAllowedAt() const {
    double at = initialisedAt_ + std::max(0.0, static_cast<double>(settings.interstitialFirstSeconds));
    if (lastInterstitialClosedAt_ >= 0.0)
        at = std::max(at, lastInterstitialClosedAt_ +
                              std::max(0.0, static_cast<double>(settings.interstitialIntervalSeconds)));
    return at;
}

const HouseAdCreative* HouseAdSdk::CreativeAt(int index) const {
    if (index < 0 || settings.catalogue.empty()) return nullptr;
    // The modulo keeps an older index in range when the catalogue has become shorter. The pointer
    // leads into settings.catalogue, so do not hold it across a change of that list.
    return &settings.catalogue[static_cast<size_t>(index) % settings.catalogue.size()];
}

float HouseAdSdk::rewardedSecondsLeft() const {
    if (showing_ != FullScreen::RewardedVideo || rewardEarned_) return 0.f;
    double left = static_cast<double>(settings.rewardedVideoSeconds) - (Now() - shownAt_);
    return static_cast<float>(std::max(0.0, left));
}

// ---- the frame -------------------------------------------------------------------------------

void HouseAdSdk::FinishLoads(double now) {
    AdSdkError error;
    // A filled interstitial waits for the cap before it is ready.
    if (interstitial_.state == Slot::Loading && now >= interstitial_.due) {
        // `filled` is tested first so that a held interstitial is not judged again each frame,
        // which could turn its success into a failure or use up failNextLoads.
        if (!interstitial_.filled && LoadFails(error)) {
            interstitial_.state = Slot::Empty;
            Queue([this, error] { onInterstitialAdLoadFailed.Raise(error); });
        } else {
            interstitial_.filled = true;
            // While another interstitial is on screen the time it closes is still unknown, so the
            // interval cannot be worked out yet and the new one stays held.
            if (showing_ != FullScreen::Interstitial && now >= InterstitialAllowedAt()) {
                interstitial_.state = Slot::Ready;
                interstitial_.filled = false;
                Queue([this] { onInterstitialAdReady.Raise(); });
            }
        }
    }
    if (banner_.state == Slot::Loading && now >= banner_.due) {
        if (LoadFails(error)) {
            banner_.state = Slot::Empty;
            Queue([this, error] { onBannerAdLoadFailed.Raise(error); });
        } else {
            banner_.state = Slot::Ready;
            Queue([this] { onBannerAdLoaded.Raise(); });
        }
    }
    if (rewarded_.state == Slot::Loading && now >= rewarded_.due) {
        if (LoadFails(error)) {
            // Rewarded videos keep trying by themselves; availability stays false meanwhile.
            rewarded_.state = Slot::Empty;
            // The slot had to be emptied first, since StartLoad ignores one that is still loading.
            // With the default retry, a failure at 20 s is tried again at 30 s.
            if (initialised_) StartLoad(rewarded_, settings.rewardedRetrySeconds);
        } else {
            rewarded_.state = Slot::Ready;
            Queue([this] { onRewardedVideoAvailabilityChanged.Raise(true); });
        }
    }
}

void HouseAdSdk::BeginFrame() {
    const double now = Now();
    // Loads and the reward come before the events are taken, so what they queue is raised in this
    // same frame.
    FinishLoads(now);
    if (showing_ == FullScreen::RewardedVideo && !rewardEarned_ &&
        now - shownAt_ >= static_cast<double>(settings.rewardedVideoSeconds)) {
        // Setting the flag makes the reward come once per showing, though the video stays on
        // screen until it is closed.
        rewardEarned_ = true;
        Queue([this] { onRewardedVideoAdEnded.Raise(); });
        // The placement is copied now, so a later change to the settings does not alter a reward
        // already earned.
        AdSdkPlacement placement = settings.rewardedPlacement;
        Queue([this, placement] { onRewardedVideoAdRewarded.Raise(placement); });
    }
    // Events queued by the handlers themselves wait for the next frame.
    std::vector<std::function<void()>> due;
    // Handlers may call the SDK and so add to pending_; swapping it out keeps the list being
    // walked from changing underneath the loop.
    due.swap(pending_);
    // What the listeners do may show only on the next frame.
    if (!due.empty()) world_.NoteActivity();
    for (auto& event : due) event();
}

void HouseAdSdk::AddFrameDue(FrameDue& due) const {
    // Waiting events need a frame to be raised in, and a rewarded video animates, so both ask for
    // the next frame at once.
    if (!pending_.empty() || showing_ == FullScreen::RewardedVideo) due.Now();
    // A filled interstitial waits for the cap, and for the one on screen to close.
    if (interstitial_.state == Slot::Loading &&
        !(interstitial_.filled && showing_ == FullScreen::Interstitial))
        due.AtRealTime(interstitial_.filled ? std::max(interstitial_.due, InterstitialAllowedAt())
                                            : interstitial_.due);
    if (banner_.state == Slot::Loading) due.AtRealTime(banner_.due);
    if (rewarded_.state == Slot::Loading) due.AtRealTime(rewarded_.due);
    // A single creative has nothing to rotate to, so it needs no extra frames. At 47 s the next
    // change is at 50 s.
    if (bannerVisible() && settings.catalogue.size() > 1)
        due.AtRealTime((std::floor(Now() / kBannerRotationSeconds) + 1.0) * kBannerRotationSeconds);
}

// ---- pointer ---------------------------------------------------------------------------------

HouseAdSdk::Target HouseAdSdk::HitTest(Vec2 p) const {
    if (showing_ != FullScreen::None) {
        // The close button is tested before the card, so it wins wherever the two overlap. In a
        // rewarded video only the close button responds.
        if (CloseButtonRect().Contains(p)) return Target::Close;
        if (showing_ == FullScreen::Interstitial && CardRect().Contains(p)) return Target::Card;
        return Target::None;
    }
    if (bannerVisible() && BannerRect().Contains(p)) return Target::Banner;
    return Target::None;
}

void HouseAdSdk::Press(Target target) {
    switch (target) {
        case Target::Close:
            CloseAd();
            break;
        case Target::Card:
            // A click only queues its event; the advert stays open until it is closed.
            Queue([this] { onInterstitialAdClicked.Raise(); });
            break;
        case Target::Banner:
            Queue([this] { onBannerAdClicked.Raise(); });
            break;
        case Target::None:
            break;
    }
}

void HouseAdSdk::ProcessPointer(Input& input, bool& pointerTaken) {
    // What happens while a full-screen advert covers the game is the advert's alone, the press
    // that closes it included.
    const bool covering = showing_ != FullScreen::None;
    // `covering` is read before this call because a press on the close button clears showing_;
    // read afterwards, the closing release would reach the game.
    HandlePointer(input, pointerTaken);
    if (covering) input.Withhold();
}

void HouseAdSdk::HandlePointer(Input& input, bool& pointerTaken) {
    const Vec3 mouse = input.mousePosition();
    const Vec2 p{mouse.x, mouse.y};
    const Target hit = HitTest(p);
    // A full-screen advert takes the pointer wherever it is; the banner only over itself.
    const bool covers = showing_ != FullScreen::None || hit == Target::Banner;
    // Leaving the banner with the button held forgets the press, even if the pointer comes back.
    // On a full-screen advert the press survives moving off a part and back onto it.
    if (pointerTaken || !covers) {
        pressed_ = Target::None;
        return;
    }
    pointerTaken = true;
    // Down is handled before up, so a quick tap with both in one frame still counts as a press.
    if (input.GetMouseButtonDown(0)) pressed_ = hit;
    if (input.GetMouseButtonUp(0)) {
        // A press counts where it began and ended on the same part.
        const Target pressed = pressed_;
        // Cleared whatever the release hit, so that an old press cannot pair with a later release.
        pressed_ = Target::None;
        if (pressed != Target::None && pressed == hit) Press(hit);
    }
}

}  // namespace tessaro
