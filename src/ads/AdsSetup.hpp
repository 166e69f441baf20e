#pragma once
// Scene set-up of advertising: the application key setting and the one manager that outlives
// scene loads.
#include <string>

namespace tessaro {

class AdsManager;
class World;

// The advertising SDK application key: the build setting TESSARO_ADS_APP_KEY (a CMake cache
// variable), so no key lives in the code.
std::string AdsAppKeySetting();

// The live manager, or a new one on a root object "AdsManager" that is kept across scene loads,
// with AppKey from the setting. Scenes call it and then set the templates and the canvas.
AdsManager& EnsureAdsManager(World& world);

}  // namespace tessaro
