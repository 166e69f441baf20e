// The resolution a picture is cut at, and the down-sampling that brings it there.
#include "cutting/CutResolution.hpp"

#include <gtest/gtest.h>

namespace tessaro::cutting {
namespace {

TEST(CutResolution, TheCutKeepsWhatTheHighestZoomShowsOnThisScreen) {
    struct Case {
        const char* name;
        int pictureWidth, pictureHeight, cols, rows, screenWidth, screenHeight;
        float scale;
    };
    const Case cases[] = {
        // The picture fits the screen 0.36 times; the highest zoom shows it at 0.727 (measured).
        {"12 MP photo, desktop", 4000, 3000, 35, 35, 1920, 1080, 0.7308f},
        {"12 MP photo, large desktop", 4000, 3000, 35, 35, 2560, 1440, 0.9744f},
        {"12 MP photo, larger desktop", 4000, 3000, 35, 35, 3840, 2160, 1.f},
        // Fitted by its width, 0.27 times; the highest zoom shows it at 0.735 (measured).
        {"12 MP photo, phone held upright", 4000, 3000, 35, 35, 1080, 2340, 0.7425f},
        {"12 MP photo, small phone", 4000, 3000, 20, 20, 720, 1280, 0.495f},
        {"small picture, desktop", 800, 600, 6, 4, 1920, 1080, 1.f},
        {"small picture, phone", 800, 600, 6, 4, 720, 1280, 1.f},
        // A tiny window would leave cells of a dozen pixels: they keep 24.
        {"many cells on a tiny window", 4000, 3000, 35, 35, 320, 240, 0.28f},
        {"no screen", 4000, 3000, 35, 35, 0, 0, 1.f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CutScale(c.pictureWidth, c.pictureHeight, c.cols, c.rows, c.screenWidth, c.screenHeight),
                    c.scale, 0.002f)
            << c.name;
}

TEST(CutResolution, TheBackgroundKeepsWhatTheScreenShowsOfTheWholePicture) {
    // The fit of the whole picture, between half the cut's scale and the cut's.
    EXPECT_NEAR(BackgroundScale(4000, 3000, 1920, 1080, 0.756f), 0.378f, 1e-4f);
    EXPECT_NEAR(BackgroundScale(4000, 3000, 1920, 1080, 0.5f), 0.36f, 1e-4f);
    EXPECT_NEAR(BackgroundScale(800, 600, 1920, 1080, 1.f), 1.f, 1e-4f);
}

TEST(CutResolution, DownscaleAveragesTheAreaEachPixelCovers) {
    // Three pixels into two: each new pixel covers one and a half of the old ones.
    auto row = Texture::Create(3, 1);
    row->SetPixels32(std::vector<Color32>{{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}});
    row->name = "row";
    row->wrapMode = WrapMode::Clamp;
    auto two = Downscale(*row, 2, 1);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->GetPixel32(0, 0), (Color32{30, 30, 30, 255}));
    EXPECT_EQ(two->GetPixel32(1, 0), (Color32{150, 150, 150, 255}));
    EXPECT_EQ(two->name, "row");
    EXPECT_EQ(two->wrapMode, WrapMode::Clamp);

    // Colours are weighted by alpha: a transparent pixel's colour tints nothing.
    auto square = Texture::Create(2, 2);
    square->SetPixels32(
        std::vector<Color32>{{200, 0, 0, 255}, {0, 0, 255, 0}, {200, 0, 0, 255}, {0, 0, 255, 0}});
    auto one = Downscale(*square, 1, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->GetPixel32(0, 0), (Color32{200, 0, 0, 128}));

    // Rows too, on a picture that does not divide evenly.
    auto column = Texture::Create(1, 3);
    column->SetPixels32(std::vector<Color32>{{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}});
    auto half = Downscale(*column, 1, 2);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->GetPixel32(0, 1), (Color32{150, 150, 150, 255}));

    // It only reduces.
    EXPECT_FALSE(Downscale(*row, 4, 1));
    EXPECT_FALSE(Downscale(*row, 0, 1));
}

}  // namespace
}  // namespace tessaro::cutting
