// The DrawList renderer on SDL's software renderer over a plain surface (no window needed).
#include "platform/sdl/SdlRenderer.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "HeadlessWorld.hpp"
#include "platform/DrawList.hpp"
#include "platform/Log.hpp"
#include "platform/sdl/SdlHandles.hpp"

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

using namespace tessaro;
using tessaro::sdl::FramePixels;
using tessaro::sdl::SdlRenderer;

namespace {

constexpr Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};
constexpr Color32 kBlack{0, 0, 0, 255};

std::shared_ptr<Texture> Solid(int w, int h, Color32 c) {
    auto t = Texture::Create(w, h);
    for (auto& p : t->mutableData()) p = c;
    t->Apply();
    return t;
}

class RendererTest : public ::testing::Test {
  protected:
    static constexpr int kW = 64, kH = 48;
    RendererTest()
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32)),
          sdlRenderer_(SDL_CreateSoftwareRenderer(surface_.get())),
          renderer_(sdlRenderer_.get(), &log_) {
        log_.SetConsoleEnabled(false);
        log_.SetCapturing(true);
    }
    FramePixels DrawAndRead(const DrawList& list) {
        renderer_.Draw(list);
        FramePixels f;
        EXPECT_TRUE(renderer_.ReadPixels(f));
        return f;
    }
    Log log_;
    sdl::SurfacePtr surface_;
    sdl::RendererPtr sdlRenderer_;
    SdlRenderer renderer_;
};

}  // namespace

TEST_F(RendererTest, BottomRowOfTheTextureLandsOnTheBottomOfTheScreen) {
    // Rows of a texture run bottom-up, as do screen positions: neither may come out mirrored.
    // Quarters of one colour each (SDL's software renderer maps tiny textures coarsely, so 8 × 8).
    auto tex = Texture::Create(8, 8);
    tex->filterMode = FilterMode::Point;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tex->SetPixel32(x, y, y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite));
    tex->Apply();
    DrawList list;
    list.AddRect(tex, {0.f, 0.f, kW, kH}, ColorRGBA::White());
    FramePixels f = DrawAndRead(list);
    EXPECT_EQ(f.At(2, 2), kRed);
    EXPECT_EQ(f.At(kW - 3, 2), kGreen);
    EXPECT_EQ(f.At(2, kH - 3), kBlue);
    EXPECT_EQ(f.At(kW - 3, kH - 3), kWhite);

    // A plain quad in the lower-left quarter, tinted by its vertex colour.
    DrawList quarter;
    quarter.clearColor = ColorRGBA::Black();
    quarter.AddRect(Solid(4, 4, kWhite), {0.f, 0.f, kW / 2, kH / 2}, ColorRGBA(0.f, 1.f, 0.f, 1.f));
    f = DrawAndRead(quarter);
    EXPECT_EQ(f.At(4, 4), kGreen);
    EXPECT_EQ(f.At(4, kH - 4), kBlack);
    EXPECT_EQ(f.At(kW - 4, 4), kBlack);
}

TEST_F(RendererTest, ClipRectsLimitTheirBatchesAndAnEmptyClipShowsNothing) {
    DrawList list;
    list.clearColor = ColorRGBA::Black();
    list.PushClip({16.f, 12.f, 32.f, 24.f});
    list.AddRect(nullptr, {0.f, 0.f, kW, kH}, ColorRGBA::Red());
    list.PopClip();
    list.PushClip({0.f, 0.f, 0.f, 10.f});  // SDL would read a zero-width clip as no clip at all
    list.AddRect(nullptr, {0.f, 0.f, kW, kH}, ColorRGBA::Blue());
    list.PopClip();
    list.AddRect(nullptr, {0.f, 0.f, 8.f, 8.f}, ColorRGBA(1.f, 1.f, 1.f, 0.5f));
    FramePixels f = DrawAndRead(list);
    EXPECT_EQ(f.At(16, 12), kRed);
    EXPECT_EQ(f.At(47, 35), kRed);
    EXPECT_EQ(f.At(15, 20), kBlack);
    EXPECT_EQ(f.At(20, 36), kBlack);
    EXPECT_EQ(f.At(60, 44), kBlack);
    // Half-transparent white over black blends to middle grey.
    Color32 grey = f.At(2, 2);
    EXPECT_NEAR(grey.r, 128, 2);
    EXPECT_EQ(grey.r, grey.b);
}

TEST_F(RendererTest, LinesGoBetweenTheWorldAndTheUi) {
    DrawList list;
    list.clearColor = ColorRGBA::Black();
    list.AddRect(nullptr, {0.f, 0.f, kW, kH}, ColorRGBA::Blue());  // the world
    list.AddLine({0.5f, 10.5f}, {kW - 0.5f, 10.5f}, ColorRGBA::Green());
    list.MarkLinesHere();
    list.AddRect(nullptr, {0.f, 0.f, 8.f, kH}, ColorRGBA::Red());  // the UI
    FramePixels f = DrawAndRead(list);
    bool lineSeen = false;
    for (int y = 9; y <= 12; ++y) lineSeen = lineSeen || f.At(32, y) == kGreen;
    EXPECT_TRUE(lineSeen);
    for (int y = 9; y <= 12; ++y) EXPECT_EQ(f.At(4, y), kRed);
}

TEST_F(RendererTest, TexturesUploadAgainOnlyWhenApplied) {
    auto tex = Solid(4, 4, kRed);
    DrawList list;
    list.AddRect(tex, {0.f, 0.f, kW, kH}, ColorRGBA::White());
    EXPECT_EQ(DrawAndRead(list).At(5, 5), kRed);
    EXPECT_EQ(renderer_.cachedTextureCount(), 1u);

    for (auto& p : tex->mutableData()) p = kBlue;
    EXPECT_EQ(DrawAndRead(list).At(5, 5), kRed) << "the cached copy is drawn until Apply";
    tex->Apply();
    EXPECT_EQ(DrawAndRead(list).At(5, 5), kBlue);

    tex->Reinitialize(8, 2);  // a new size makes a new SDL texture
    for (auto& p : tex->mutableData()) p = kGreen;
    tex->Apply();
    EXPECT_EQ(DrawAndRead(list).At(5, 5), kGreen);
    EXPECT_EQ(renderer_.cachedTextureCount(), 1u);
}

TEST_F(RendererTest, ManyQuadsOfOneSheetAreOneCallOnEitherPath) {
    // A sheet of four colour cells; each 4 × 4 screen square shows the cell of its column.
    auto sheet = Texture::Create(16, 4);
    sheet->filterMode = FilterMode::Point;
    const Color32 cells[4] = {kRed, kGreen, kBlue, kWhite};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) sheet->SetPixel32(x, y, cells[x / 4]);
    sheet->Apply();
    DrawList list;
    list.clearColor = ColorRGBA::Black();
    for (int row = 0; row < kH / 4; ++row)
        for (int col = 0; col < kW / 4; ++col) {
            const float u = static_cast<float>(col % 4) / 4.f;
            list.AddRect(sheet, {static_cast<float>(col * 4), static_cast<float>(row * 4), 4.f, 4.f},
                         ColorRGBA::White(), {u, 0.f, 0.25f, 1.f});
        }
    ASSERT_EQ(list.batches().size(), 1u);
    for (bool splitting : {true, false}) {
        renderer_.softwareSplitting = splitting;
        FramePixels f = DrawAndRead(list);
        EXPECT_EQ(renderer_.drawCallsLastFrame(), 1) << splitting;
        for (int col = 0; col < kW / 4; ++col) EXPECT_EQ(f.At(col * 4 + 2, 21), cells[col % 4]) << col;
    }
    EXPECT_EQ(renderer_.textureUploadsLastFrame(), 0) << "uploaded on the first frame only";
}

TEST_F(RendererTest, TexturesNoFrameUsesAreDropped) {
    renderer_.framesBeforeEviction = 10;
    auto kept = Solid(2, 2, kRed);
    auto dropped = Solid(2, 2, kBlue);
    DrawList both, one;
    both.AddRect(kept, {0.f, 0.f, 8.f, 8.f}, ColorRGBA::White());
    both.AddRect(dropped, {8.f, 0.f, 8.f, 8.f}, ColorRGBA::White());
    one.AddRect(kept, {0.f, 0.f, 8.f, 8.f}, ColorRGBA::White());
    renderer_.Draw(both);
    EXPECT_TRUE(renderer_.IsCached(*dropped));
    for (int i = 0; i < 200; ++i) renderer_.Draw(one);
    EXPECT_TRUE(renderer_.IsCached(*kept));
    EXPECT_FALSE(renderer_.IsCached(*dropped));
    // A dropped texture comes back when it is drawn again.
    EXPECT_EQ(DrawAndRead(both).At(10, 2), kBlue);
}

TEST_F(RendererTest, ATextureThatAsksForItLosesItsPixelsOnceUploadedAndStaysWhileItLives) {
    renderer_.framesBeforeEviction = 10;
    auto sheet = Solid(2, 2, kGreen);
    sheet->releasePixelsAfterUpload = true;
    auto other = Solid(2, 2, kRed);
    DrawList withSheet, without;
    withSheet.AddRect(sheet, {0.f, 0.f, 8.f, 8.f}, ColorRGBA::White());
    without.AddRect(other, {0.f, 0.f, 8.f, 8.f}, ColorRGBA::White());
    EXPECT_EQ(DrawAndRead(withSheet).At(5, 5), kGreen);
    EXPECT_TRUE(sheet->pixelsReleased());
    EXPECT_TRUE(sheet->data().empty());
    EXPECT_EQ(sheet->width(), 2);
    // Undrawn for longer than others are kept, it is not dropped: it could not come back.
    for (int i = 0; i < 100; ++i) renderer_.Draw(without);
    EXPECT_TRUE(renderer_.IsCached(*sheet));
    sheet->Apply();  // nothing to upload: the copy the renderer holds stays
    EXPECT_EQ(DrawAndRead(withSheet).At(5, 5), kGreen);
    // Once the texture is gone, so is its copy.
    withSheet = DrawList();
    sheet.reset();
    for (int i = 0; i < 64; ++i) renderer_.Draw(without);  // a sweep comes within 64 frames
    EXPECT_EQ(renderer_.cachedTextureCount(), 1u);
}

TEST_F(RendererTest, ScreenshotIsThePngOfTheFrame) {
    auto tex = Texture::Create(2, 1);
    tex->filterMode = FilterMode::Point;
    tex->SetPixel32(0, 0, kRed);
    tex->SetPixel32(1, 0, kBlue);
    tex->Apply();
    DrawList list;
    list.AddRect(tex, {0.f, 0.f, kW, kH / 2}, ColorRGBA::White());
    renderer_.Draw(list);
    FramePixels frame;
    ASSERT_TRUE(renderer_.ReadPixels(frame));

    test::TempDir dir;
    const std::string path = dir.path() + "/shot.png";
    ASSERT_TRUE(renderer_.SaveScreenshot(path));
    int w = 0, h = 0, n = 0;
    stbi_uc* png = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    EXPECT_EQ(0, std::memcmp(png, frame.pixels.data(), frame.pixels.size() * 4));
    // The PNG's first row is the top of the screen.
    EXPECT_EQ(png[(static_cast<size_t>(kH - 1) * kW) * 4], 255);  // bottom-left: red
    EXPECT_EQ(png[0], 0);                                         // top-left: the clear colour
    stbi_image_free(png);

    EXPECT_FALSE(renderer_.SaveScreenshot(dir.path() + "/missing/folder/shot.png"));
    EXPECT_TRUE(log_.Contains(LogLevel::Error,
                              "Could not write the screenshot " + dir.path() + "/missing/folder/shot.png"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no partial file is left";
}

TEST(SdlSoftwareRenderer, LargeTexturesOnLargeOrFarTrianglesDrawWithoutReadingOutside) {
    // SDL's own rasteriser reads outside the texture for these (texture side × triangle area past
    // its 32-bit range) and usually crashes; the renderer splits them first.
    sdl::SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32));
    sdl::RendererPtr sdlRenderer(SDL_CreateSoftwareRenderer(surface.get()));
    SdlRenderer renderer(sdlRenderer.get());
    auto picture = Texture::Create(1000, 1000);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x) picture->SetPixel32(x, y, x < 500 ? kRed : kBlue);
    picture->Apply();

    DrawList list;
    list.clearColor = ColorRGBA::Black();
    const ColorRGBA white = ColorRGBA::White();
    list.AddTriangles(picture, {{{10.f, 710.f}, {0.f, 1.f}, white},
                                {{1270.f, 710.f}, {1.f, 1.f}, white},
                                {{1270.f, 10.f}, {1.f, 0.f}, white}});
    // Reaching a hundred thousand pixels beyond the window: only its visible part is drawn.
    list.AddTriangles(picture, {{{-1e5f, 0.f}, {0.f, 0.f}, white},
                                {{40.f, 0.f}, {1.f, 0.f}, white},
                                {{40.f, 1e5f}, {1.f, 1.f}, white}});
    renderer.Draw(list);
    FramePixels f;
    ASSERT_TRUE(renderer.ReadPixels(f));
    EXPECT_EQ(f.At(1200, 690), kBlue);
    EXPECT_EQ(f.At(600, 690), kRed);  // u = 0.5 lies at x = 640
    EXPECT_EQ(f.At(100, 200), kBlack);
    EXPECT_EQ(f.At(30, 20), kBlue);
    EXPECT_EQ(f.At(60, 20), kBlack);
}

TEST_F(RendererTest, ABlockMarkedChangedIsTheOnlyPartUploaded) {
    // 8 x 8 texels over the 64 x 48 target: a texel is 8 x 6 pixels.
    auto tex = Solid(8, 8, kRed);
    DrawList list;
    list.AddRect(tex, {0.f, 0.f, kW, kH}, ColorRGBA::White());
    DrawAndRead(list);
    // Everything turns blue in memory, but only blocks of the left half are marked.
    for (auto& p : tex->mutableData()) p = kBlue;
    tex->Apply(0, 4, 4, 4);
    tex->Apply(1, 0, 3, 4);
    FramePixels f = DrawAndRead(list);
    EXPECT_EQ(renderer_.textureUploadsLastFrame(), 1);
    EXPECT_EQ(f.At(12, 45), kBlue);
    EXPECT_EQ(f.At(12, 2), kBlue) << "both blocks go up";
    EXPECT_EQ(f.At(44, 20), kRed) << "nothing outside the marked blocks goes up";
    // A renderer that missed the blocks (here: the full mark after them) uploads it all.
    tex->Apply();
    EXPECT_EQ(DrawAndRead(list).At(44, 20), kBlue);
}

namespace {

// A texture whose pixels go once uploaded, `rows` high, each row's colour from `colourOf`.
template <class ColourOf>
std::shared_ptr<Texture> Released(int width, int rows, ColourOf colourOf) {
    auto t = Texture::Create(width, rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) t->SetPixel32(x, y, colourOf(y));
    t->Apply();
    t->releasePixelsAfterUpload = true;
    return t;
}

int MaxChannelDifference(Color32 a, Color32 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

}  // namespace

TEST_F(RendererTest, ALargeTextureThatLetsItsPixelsGoIsDrawnFromBandsAsIfItWereWhole) {
    // 32 x 512, a smooth colour ramp up its rows; bands of 64 rows, so eight of them.
    auto ramp = [](int y) {
        return Color32{static_cast<std::uint8_t>(y / 2), static_cast<std::uint8_t>(255 - y / 2), 128, 255};
    };
    // The whole texture on the screen, and again turned by 30 degrees, scaled and moved.
    const Vec2 uvs[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    const float c = std::cos(0.52f), s = std::sin(0.52f);
    Vec2 turned[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p{(uvs[i].x - 0.5f) * 40.f, (uvs[i].y - 0.5f) * 60.f};
        turned[i] = {32.f + c * p.x - s * p.y, 24.f + s * p.x + c * p.y};
    }
    for (bool splitting : {true, false}) {
        renderer_.softwareSplitting = splitting;
        auto frameOf = [&](size_t bandBytes, int& calls, bool& released) {
            SdlRenderer renderer(sdlRenderer_.get(), &log_);
            renderer.softwareSplitting = splitting;
            renderer.bandBytes = bandBytes;
            auto tex = Released(32, 512, ramp);
            DrawList list;
            list.AddRect(tex, {0.f, 0.f, kW, kH}, ColorRGBA::White());
            list.AddQuad(tex, turned, uvs, ColorRGBA::White());
            renderer.Draw(list);
            calls = renderer.drawCallsLastFrame();
            released = tex->pixelsReleased();
            FramePixels f;
            EXPECT_TRUE(renderer.ReadPixels(f));
            return f;
        };
        int wholeCalls = 0, bandCalls = 0;
        bool wholeReleased = false, bandReleased = false;
        const FramePixels whole = frameOf(size_t{1} << 30, wholeCalls, wholeReleased);
        const FramePixels banded = frameOf(32 * 4 * 64, bandCalls, bandReleased);
        EXPECT_EQ(wholeCalls, 1);
        EXPECT_GE(bandCalls, 8) << "a call per band at least: both quads touch all eight";
        EXPECT_TRUE(bandReleased);
        // Pixel by pixel, but for those along the turned quad's outline: which of them it covers
        // depends on how its triangles were cut.
        int worst = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float px = static_cast<float>(x) + 0.5f - 32.f,
                            py = static_cast<float>(y) + 0.5f - 24.f;
                const float lx = std::abs(c * px + s * py), ly = std::abs(-s * px + c * py);
                const bool inside = lx < 18.5f && ly<28.5f, outside = lx> 21.5f || ly > 31.5f;
                if (inside || outside)
                    worst = std::max(worst, MaxChannelDifference(whole.At(x, y), banded.At(x, y)));
            }
        EXPECT_LE(worst, 6) << "splitting " << splitting;
    }
}

TEST_F(RendererTest, ABandedTextureDrawnTexelForPixelShowsEveryRowAsTheWholeOneDoes) {
    // 64 x 48 in bands of 8 rows, each row its own colour, point-sampled over the whole target:
    // a row out of place at a seam shows as another row's colour. (The software renderer rounds
    // texel positions its own way, a row up or down by a texture's height: one row either way.)
    auto row = [](int y) {
        return Color32{static_cast<std::uint8_t>(y * 5), 40, static_cast<std::uint8_t>(255 - y * 5), 255};
    };
    for (bool splitting : {true, false}) {
        auto frameOf = [&](size_t bandBytes, int& calls) {
            SdlRenderer renderer(sdlRenderer_.get(), &log_);
            renderer.softwareSplitting = splitting;
            renderer.bandBytes = bandBytes;
            auto tex = Released(kW, kH, row);
            tex->filterMode = FilterMode::Point;
            DrawList list;
            list.AddRect(tex, {0.f, 0.f, kW, kH}, ColorRGBA::White());
            renderer.Draw(list);
            calls = renderer.drawCallsLastFrame();
            FramePixels f;
            EXPECT_TRUE(renderer.ReadPixels(f));
            return f;
        };
        int wholeCalls = 0, bandCalls = 0;
        const FramePixels whole = frameOf(size_t{1} << 30, wholeCalls);
        const FramePixels banded = frameOf(64 * 4 * 8, bandCalls);
        EXPECT_EQ(bandCalls, 6) << splitting;
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) wrong += std::abs(whole.At(x, y).r - banded.At(x, y).r) <= 5 ? 0 : 1;
        EXPECT_EQ(wrong, 0) << "splitting " << splitting;
    }
}

TEST_F(RendererTest, PartsOfABandedDrawKeepTheirOrderWhereTheyOverlap) {
    // 4 x 256 in bands of 64 rows: the lower half red, the upper half green.
    renderer_.bandBytes = 4 * 4 * 64;
    auto tex = Released(4, 256, [](int y) { return y < 128 ? kRed : kGreen; });
    DrawList list;
    list.clearColor = ColorRGBA::Black();
    // Red over the whole screen from the first band, green over the left half from the last, red
    // again over the left quarter from the first: the last red must not go under the green.
    list.AddRect(tex, {0.f, 0.f, kW, kH}, ColorRGBA::White(), {0.f, 0.05f, 1.f, 0.15f});
    list.AddRect(tex, {0.f, 0.f, kW / 2, kH}, ColorRGBA::White(), {0.f, 0.8f, 1.f, 0.15f});
    list.AddRect(tex, {0.f, 0.f, kW / 4, kH}, ColorRGBA::White(), {0.f, 0.05f, 1.f, 0.15f});
    ASSERT_EQ(list.batches().size(), 1u);
    for (bool splitting : {true, false}) {
        renderer_.softwareSplitting = splitting;
        FramePixels f = DrawAndRead(list);
        EXPECT_EQ(f.At(kW / 8, kH / 2), kRed) << splitting;
        EXPECT_EQ(f.At(3 * kW / 8, kH / 2), kGreen) << splitting;
        EXPECT_EQ(f.At(3 * kW / 4, kH / 2), kRed) << splitting;
        EXPECT_EQ(renderer_.drawCallsLastFrame(), 3) << splitting;
    }
    // Quads of one band that overlap nothing of another between them go out together.
    DrawList apart;
    apart.AddRect(tex, {0.f, 0.f, 8.f, 8.f}, ColorRGBA::White(), {0.f, 0.05f, 1.f, 0.15f});
    apart.AddRect(tex, {16.f, 0.f, 8.f, 8.f}, ColorRGBA::White(), {0.f, 0.8f, 1.f, 0.15f});
    apart.AddRect(tex, {32.f, 0.f, 8.f, 8.f}, ColorRGBA::White(), {0.f, 0.05f, 1.f, 0.15f});
    FramePixels f = DrawAndRead(apart);
    EXPECT_EQ(renderer_.drawCallsLastFrame(), 2);
    EXPECT_EQ(f.At(36, 4), kRed);
    EXPECT_EQ(f.At(20, 4), kGreen);
}
