/*
 * Gives out the one ads manager, making it and handing it its key when none is live; a manager
 * already marked for destruction is passed over and replaced.
 */
#include "ads/AdsSetup.hpp"

#include "ads/AdsManager.hpp"
#include "platform/World.hpp"

#ifndef TESSARO_ADS_APP_KEY
#define TESSARO_ADS_APP_KEY ""
#endif

namespace tessaro {

std::string AdsAppKeySetting() {
    return TESSARO_ADS_APP_KEY;
}

AdsManager& EnsureAdsManager(World& world) {
    if (AdsManager* live = AdsManager::Instance.get(); live && !live->sceneObject().destroyRequested())
        return *live;
    SceneObject& object = world.CreateObject("AdsManager");
    world.KeepAcrossLoads(object);
    AdsManager& manager = object.AddComponent<AdsManager>();
    manager.AppKey = AdsAppKeySetting();
    return manager;
}

}  // namespace tessaro
