#pragma once
// A headless world with the test SDK, a canvas object and one ads manager whose templates make
// small stand-ins for the front end's pop-up and loading screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeadlessWorld.hpp"
#include "ads/AdsManager.hpp"
#include "ads/LoadingScreen.hpp"
#include "ads/PopUpDialog.hpp"
#include "platform/ads/TestAdSdk.hpp"

namespace tessaro::test {

// Records which form filled it and with what.
class FakePopUp : public Component, public PopUpDialog {
  public:
    enum class Form { None, TwoButtons, OneButtonWithInstruction, OneButton };
    Form form = Form::None;
    std::string popUpName, heading, positive, negative, instruction, bottomLine;
    std::shared_ptr<Sprite> image;

    void SetPopUpDetails(const std::string& n, const std::string& h, const std::string& p,
                         const std::string& neg, const std::string& i, std::shared_ptr<Sprite> img,
                         const std::string& b) override {
        form = Form::TwoButtons;
        popUpName = n, heading = h, positive = p, negative = neg, instruction = i, image = std::move(img),
        bottomLine = b;
    }
    void SetPopUpDetails(const std::string& n, const std::string& h, const std::string& p,
                         const std::string& i, std::shared_ptr<Sprite> img) override {
        form = Form::OneButtonWithInstruction;
        popUpName = n, heading = h, positive = p, instruction = i, image = std::move(img);
    }
    void SetPopUpDetails(const std::string& n, const std::string& h, const std::string& p,
                         std::shared_ptr<Sprite> img) override {
        form = Form::OneButton;
        popUpName = n, heading = h, positive = p, image = std::move(img);
    }
};

class FakeLoading : public Component, public LoadingScreen {
  public:
    std::string sceneName;
    int sceneIndex = -1;
    void LoadScene(const std::string& name) override { sceneName = name; }
    void LoadScene(int index) override { sceneIndex = index; }
};

// A template copy placed away from the origin, with its own local layout position.
inline constexpr Vec3 kTemplatePosition{5.f, 6.f, 0.f};

class AdsFixture : public ::testing::Test {
  protected:
    AdsFixture()
        : sdk(world().AddService(std::make_unique<TestAdSdk>(world()))),
          canvas(world().CreateObject("Canvas")) {
        canvas.transform().SetPosition({100.f, 50.f, 0.f});
        manager = &MakeManager();
        manager->SetCanvas(&canvas);
    }

    World& world() { return hw.world(); }

    AdsManager& MakeManager() {
        SceneObject& o = world().CreateObject("AdsManager");
        AdsManager& m = o.AddComponent<AdsManager>();
        m.AppKey = "test-key";
        m.AdLoader = [this]() -> SceneObject& { return Made("AdLoader"); };
        m.DialogBox = [this]() -> SceneObject& {
            SceneObject& p = Made("DialogBox");
            p.AddComponent<FakePopUp>();
            return p;
        };
        m.Loading = [this]() -> SceneObject& {
            SceneObject& l = Made("Loading");
            l.AddComponent<FakeLoading>();
            return l;
        };
        return m;
    }

    SceneObject& Made(const std::string& name) {
        SceneObject& o = world().CreateObject(name);
        o.transform().SetLocalPosition(kTemplatePosition);
        o.transform().SetLocalEulerAngles({0.f, 0.f, 30.f});
        return o;
    }

    // Children of the canvas with this name that are not on their way out.
    std::vector<SceneObject*> OnCanvas(const std::string& name) {
        std::vector<SceneObject*> out;
        for (Transform* t : canvas.transform().children())
            if (t->sceneObject().name() == name && !t->sceneObject().destroyRequested())
                out.push_back(&t->sceneObject());
        return out;
    }

    // A request made by a routine that waited 1 s of game time from `start`: within a frame of it.
    void ExpectOneSecondAfter(double requestTime, double start) {
        EXPECT_GE(requestTime - start, 1.0 - 1e-5);
        EXPECT_LT(requestTime - start, 1.0 + 1.5 * static_cast<double>(hw.frameStep()));
    }
    double Now() { return world().time.timeAsDouble(); }

    HeadlessWorld hw;
    TestAdSdk& sdk;
    SceneObject& canvas;
    AdsManager* manager = nullptr;
};

}  // namespace tessaro::test
