#pragma once
// A headless world with a build list of plain scenes, an optional ads manager on the test SDK, and
// a recording audio device.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessWorld.hpp"
#include "ads/AdsManager.hpp"
#include "platform/ads/TestAdSdk.hpp"
#include "platform/audio/RecordingAudioDevice.hpp"
#include "ui/UiBuilders.hpp"

namespace tessaro::test {

// A scene builder made of a function that fills the scene, then `steps` progress steps.
using SceneFill = std::function<void(World&)>;

inline SceneBuildRoutine BuildScene(World& world, SceneFill fill, int steps) {
    if (fill) fill(world);
    for (int i = 1; i < steps; ++i) co_yield static_cast<float>(i) / static_cast<float>(steps);
}

class FrontendFixture : public ::testing::Test {
  protected:
    explicit FrontendFixture(HeadlessOptions options = {}) : hw(options) {}

    World& world() { return hw.world(); }

    // Adds a scene to the build list; the marker object "<name>Marker" shows it is running.
    void AddScene(const std::string& name, SceneFill fill = {}, int steps = 1) {
        world().scenes().AddScene(name, [name, fill, steps](World& w) {
            SceneFill all = [name, fill](World& ww) {
                ww.CreateObject(name + "Marker");
                if (fill) fill(ww);
            };
            return BuildScene(w, all, steps);
        });
    }
    std::string ActiveScene() { return world().scenes().activeSceneName(); }

    TestAdSdk& InstallAds() {
        sdk = &world().AddService(std::make_unique<TestAdSdk>(world()));
        SceneObject& o = world().CreateObject("AdsManager");
        ads = &o.AddComponent<AdsManager>();
        // An overlay template, so that a call that should show none can be seen to.
        ads->AdLoader = [this]() -> SceneObject& { return world().CreateObject("AdLoader"); };
        world().KeepAcrossLoads(o);
        return *sdk;
    }
    RecordingAudioDevice& InstallAudio() {
        audio = &world().AddService(std::make_unique<RecordingAudioDevice>());
        return *audio;
    }

    HeadlessWorld hw;
    TestAdSdk* sdk = nullptr;
    AdsManager* ads = nullptr;
    RecordingAudioDevice* audio = nullptr;
};

}  // namespace tessaro::test
