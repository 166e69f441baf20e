// A picture of one's own cut for the screen: its pieces hold as many pixels as the game's highest
// zoom shows of them, no fewer (they stay sharp) and not many more (memory), on a landscape and
// on a portrait screen.
#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "control/CameraController.hpp"
#include "engine/PuzzleController.hpp"
#include "imaging/TextureUtility.hpp"
#include "platform/Camera.hpp"
#include "platform/SceneObject.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"

using namespace tessaro;

namespace {

struct Screen {
    int width, height;
};

class CutForScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(CutForScreen, AtTheHighestZoomATexelCoversAboutOnePixel) {
    const Screen screen = GetParam();
    test::HeadlessWorld hw{test::HeadlessOptions{screen.width, screen.height}};
    World& world = hw.world();
    world.app.SetAssetsFolder(TESSARO_BUILD_ASSETS_DIR);
    scenes::GameAssets& assets = scenes::GameAssets::Of(world);
    assets.SetCatalogueFile(TESSARO_SOURCE_CATALOGUE);
    scenes::RegisterScenes(world);

    // A picture larger than the highest zoom shows on this screen.
    auto picture = Texture::Create(1600, 1200);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            picture->SetPixel32(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90, 255});
    ASSERT_TRUE(TextureUtility::SaveAsPNG(picture, "large"));
    const std::string path = world.app.dataFolder() + "/large.png";
    picture.reset();

    assets.customPuzzle = scenes::CustomPuzzleRequest{path, 35, 35, false};
    world.scenes().LoadSceneNow(scenes::kCreateScene);
    PuzzleController* puzzle = nullptr;
    for (int frame = 0; frame < 600 && !puzzle; ++frame) {
        hw.Step(1);
        auto found = world.FindObjectsOfType<PuzzleController>();
        if (!found.empty()) puzzle = found[0];
    }
    ASSERT_TRUE(puzzle) << "the puzzle was not made";
    hw.Step(10);  // fitted to the screen

    auto* controller = world.FindObjectOfType<CameraController>();
    auto* camera = world.FindObjectOfType<Camera>();
    ASSERT_TRUE(controller && camera);
    const float highest = controller->initialZoom() + controller->zoomLimits.y;  // orthographic size
    const float screenPixelsPerUnit = static_cast<float>(screen.height) / (2.f * highest);
    auto* piece = puzzle->RootTransform().GetChild(1)->sceneObject().GetComponent<SpriteDrawable>();
    ASSERT_TRUE(piece && piece->sprite);
    const float texelsPerPixel = piece->sprite->pixelsPerUnit / screenPixelsPerUnit;
    EXPECT_GT(texelsPerPixel, 0.99f) << "blurred at the highest zoom";
    EXPECT_LT(texelsPerPixel, 1.1f) << "more pixels than the highest zoom shows";
}

INSTANTIATE_TEST_SUITE_P(Screens, CutForScreen, ::testing::Values(Screen{960, 540}, Screen{540, 960}),
                         [](const ::testing::TestParamInfo<Screen>& p) {
                             return p.param.width > p.param.height ? "Landscape" : "Portrait";
                         });

}  // namespace
