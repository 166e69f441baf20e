/*
 * Builds the loading screen, the dialog box and the advertisement screen in code and gives the ads
 * manager a factory for them. The builders share one pattern: a stretched root, an image on it
 * that takes the input, then the contents as children. Where a component drives the screen, its
 * references are wired before the root is returned. EnsureAds connects the builders to the manager
 * and creates no screen itself.
 */
#include "scenes/Templates.hpp"

#include "ads/AdsManager.hpp"
#include "ads/AdsSetup.hpp"
#include "frontend/DialogBox.hpp"
#include "frontend/Loading.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/UiKit.hpp"

namespace tessaro::scenes {

using namespace ui;

namespace {
// The root stretches to its parent, so the shade images added to it cover the whole area and the
// anchors of the children are fractions of it.
SceneObject& MakeOverlayRoot(World& world, const char* name) {
    SceneObject& root = world.CreateObject(name);
    root.AddComponent<RectTransform>().Stretch();
    return root;
}
}  // namespace

SceneObject& MakeLoadingScreen(World& world) {
    SceneObject& root = MakeOverlayRoot(world, "Loading");
    auto& shade = root.AddComponent<Image>();
    shade.color = {0.05f, 0.09f, 0.13f, 1.f};
    // An opaque shade that takes raycasts keeps taps from reaching what lies beneath while
    // loading.
    shade.raycastTarget = true;
    // The logo is optional. When there is one, the icon made here serves as a ready placed image
    // whose sprite is replaced; otherwise the space stays empty.
    if (auto logo = GameAssets::Of(world).Logo()) {
        Image& img =
            MakeIcon(root.transform(), "Logo", Icon::Picture, {{0.5f, 0.62f}, {0.f, 0.f}, {520.f, 260.f}});
        img.sprite = logo;
    }
    Image& fill = MakeProgressBar(root.transform(), "Bar", {{0.5f, 0.32f}, {0.f, 0.f}, {520.f, 36.f}});
    Label& percent =
        MakeLabel(root.transform(), "Percentage", "0 %", {{0.5f, 0.32f}, {0.f, -54.f}, {300.f, 50.f}}, 30);
    MakeLabel(root.transform(), "Title", "Loading", {{0.5f, 0.32f}, {0.f, 54.f}, {400.f, 50.f}}, 30,
              TextAnchor::MiddleCenter, palette::kMuted);
    // Loading sits on the root and refers to the bar's fill and the percentage label, both
    // children of that root, so they share its lifetime. The label starts at "0 %" to match an
    // empty bar.
    auto& loading = root.AddComponent<Loading>();
    loading.LoadingFiller = &fill;
    loading.LoadingPercentage = &percent;
    return root;
}

SceneObject& MakeDialogBox(World& world) {
    SceneObject& root = MakeOverlayRoot(world, "DialogBox");
    auto& shade = root.AddComponent<Image>();
    shade.color = palette::kShade;
    shade.raycastTarget = true;
    Image& panel =
        MakePanel(root.transform(), "Panel", {{0.5f, 0.5f}, {0.f, 0.f}, {640.f, 420.f}}, palette::kPanel, 24);
    Transform& p = panel.sceneObject().transform();
    // DialogBox reaches its parts through these references, so a part added or renamed here must
    // also be assigned. Heading, instruction and bottom line start empty, while the buttons start
    // with "Yes" and "No".
    auto& box = root.AddComponent<DialogBox>();
    box.headingText = &MakeLabel(p, "Heading", "", {{0.5f, 1.f}, {0.f, -60.f}, {560.f, 70.f}}, 36,
                                 TextAnchor::MiddleCenter, palette::kText, true);
    box.instructionText = &MakeLabel(p, "Instruction", "", {{0.5f, 0.5f}, {0.f, 20.f}, {560.f, 140.f}}, 26);
    Image& picture = MakeIcon(p, "Picture", Icon::Star, {{0.5f, 0.5f}, {-200.f, 20.f}, {160.f, 160.f}});
    box.displayImage = &picture;
    // The button centres lie 300 apart and the buttons are 240 wide, which leaves a gap of 60
    // between them.
    box.positiveButton =
        &MakeButton(p, "Yes", "Yes", {{0.5f, 0.f}, {-150.f, 70.f}, {240.f, 76.f}}, palette::kGood);
    box.negativeButton =
        &MakeButton(p, "No", "No", {{0.5f, 0.f}, {150.f, 70.f}, {240.f, 76.f}}, palette::kButton);
    box.bottomLineText = &MakeLabel(p, "BottomLine", "", {{0.5f, 0.f}, {0.f, 18.f}, {560.f, 30.f}}, 20,
                                    TextAnchor::MiddleCenter, palette::kMuted);
    return root;
}

SceneObject& MakeAdLoader(World& world) {
    SceneObject& root = MakeOverlayRoot(world, "AdLoader");
    auto& shade = root.AddComponent<Image>();
    shade.color = {0.f, 0.f, 0.f, 0.75f};
    // The shade is translucent, so the screen below stays visible but gets no taps through it.
    shade.raycastTarget = true;
    MakeLabel(root.transform(), "Text", "Advertisement", {{0.5f, 0.5f}, {0.f, 0.f}, {600.f, 80.f}}, 36);
    return root;
}

void EnsureAds(World& world) {
    AdsManager& ads = EnsureAdsManager(world);
    // The lambdas hold the world by reference, so it must outlive their use by the manager. A call
    // builds a fresh object, and running EnsureAds again simply assigns the factories anew.
    ads.Loading = [&world]() -> SceneObject& { return MakeLoadingScreen(world); };
    ads.DialogBox = [&world]() -> SceneObject& { return MakeDialogBox(world); };
    ads.AdLoader = [&world]() -> SceneObject& { return MakeAdLoader(world); };
}

}  // namespace tessaro::scenes
