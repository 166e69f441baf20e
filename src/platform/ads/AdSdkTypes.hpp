#pragma once
// Records and values that cross the boundary between the game and the advertising SDK.
#include <string>

namespace tessaro {

// Handed over with a reward: where the video was shown and what it grants.
struct AdSdkPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

// Handed over with a failure.
struct AdSdkError {
    int errorCode = 0;
    std::string description;
};

// Error codes of the SDKs in this folder.
namespace AdSdkErrorCode {
inline constexpr int NotInitialised = 1;  // an operation before Init, or Init without a key
inline constexpr int NoFill = 2;          // no advert to serve
inline constexpr int LoadFailed = 3;      // the load went wrong
inline constexpr int NotReady = 4;        // show asked for with nothing loaded
}  // namespace AdSdkErrorCode

// A banner's size in density-independent pixels (160 per inch, as phone SDKs count).
struct AdBannerSize {
    int width = 320;
    int height = 50;
    // The standard phone banner, 320 × 50.
    static constexpr AdBannerSize Standard() { return {320, 50}; }
    friend bool operator==(const AdBannerSize&, const AdBannerSize&) = default;
};

enum class AdBannerPosition { Top, Bottom };

}  // namespace tessaro
