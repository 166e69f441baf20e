// The SDL backend's costs per frame, on the software renderer over a plain surface (headless):
// drawing many sprites, re-uploading a changed texture, a screenshot, and laying out a label.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/DrawList.hpp"
#include "platform/ImageCodec.hpp"
#include "platform/sdl/SdlFontRenderer.hpp"
#include "platform/sdl/SdlHandles.hpp"
#include "platform/sdl/SdlRenderer.hpp"

using namespace tessaro;

namespace {

struct Target {
    Target(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32)),
          sdlRenderer(SDL_CreateSoftwareRenderer(surface.get())),
          renderer(sdlRenderer.get()) {}
    sdl::SurfacePtr surface;
    sdl::RendererPtr sdlRenderer;
    sdl::SdlRenderer renderer;
};

std::shared_ptr<Texture> Tile(int side, std::uint8_t shade) {
    auto t = Texture::Create(side, side);
    for (auto& p : t->mutableData()) p = {shade, static_cast<std::uint8_t>(255 - shade), 128, 255};
    t->Apply();
    return t;
}

// N turned 64-pixel sprites over T textures, spread over a 1280 × 720 frame, as a puzzle heap
// (T = 1: a shared sheet, one batch).
void BM_DrawSprites(benchmark::State& state) {
    Target target(1280, 720);
    std::vector<std::shared_ptr<Texture>> textures;
    const int textureCount = static_cast<int>(state.range(1));
    for (int i = 0; i < textureCount; ++i) textures.push_back(Tile(64, static_cast<std::uint8_t>(i * 16)));
    DrawList list;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        const float cx = 40.f + static_cast<float>((i * 97) % 1200),
                    cy = 40.f + static_cast<float>((i * 53) % 640);
        const float a = static_cast<float>(i) * 0.7f, c = std::cos(a) * 32.f, s = std::sin(a) * 32.f;
        const Vec2 corners[4] = {{cx - c + s, cy - s - c},
                                 {cx + c + s, cy + s - c},
                                 {cx + c - s, cy + s + c},
                                 {cx - c - s, cy - s + c}};
        const Vec2 uvs[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
        list.AddQuad(textures[static_cast<size_t>(i % textureCount)], corners, uvs, ColorRGBA::White());
    }
    for (auto _ : state) target.renderer.Draw(list);
    state.counters["calls"] = target.renderer.drawCallsLastFrame();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawSprites)
    ->ArgNames({"sprites", "textures"})
    ->Args({100, 16})
    ->Args({1000, 16})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

// A whole picture over the frame, slightly turned (a puzzle's background in software: the case
// whose triangles are split for SDL's rasteriser).
void BM_DrawLargePicture(benchmark::State& state) {
    Target target(1280, 720);
    const int side = static_cast<int>(state.range(0));
    auto picture = Tile(side, 90);
    DrawList list;
    const float c = std::cos(0.05f) * 600.f, s = std::sin(0.05f) * 600.f;
    const Vec2 corners[4] = {{640.f - c + s * 0.6f, 360.f - s - c * 0.6f},
                             {640.f + c + s * 0.6f, 360.f + s - c * 0.6f},
                             {640.f + c - s * 0.6f, 360.f + s + c * 0.6f},
                             {640.f - c - s * 0.6f, 360.f - s + c * 0.6f}};
    const Vec2 uvs[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    list.AddQuad(picture, corners, uvs, ColorRGBA::White());
    for (auto _ : state) target.renderer.Draw(list);
}
BENCHMARK(BM_DrawLargePicture)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

// A texture changed every frame (a progress bar, a generated preview) is uploaded again each time.
void BM_ReuploadChangedTexture(benchmark::State& state) {
    Target target(640, 360);
    const int side = static_cast<int>(state.range(0));
    auto texture = Tile(side, 10);
    DrawList list;
    list.AddRect(texture, {0.f, 0.f, 64.f, 64.f}, ColorRGBA::White());
    for (auto _ : state) {
        texture->Apply();
        target.renderer.Draw(list);
    }
    state.SetBytesProcessed(state.iterations() * side * side * 4);
}
BENCHMARK(BM_ReuploadChangedTexture)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// Reading the frame back and encoding it as PNG, at the end-to-end tests' size and a desktop's.
void BM_Screenshot(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = w * 9 / 16;
    Target target(w, h);
    DrawList list;
    list.AddRect(Tile(128, 200), {10.f, 10.f, static_cast<float>(w / 2), static_cast<float>(h / 2)},
                 ColorRGBA::White());
    target.renderer.Draw(list);
    sdl::FramePixels frame;
    for (auto _ : state) {
        target.renderer.ReadPixels(frame);
        auto png = EncodePng(reinterpret_cast<const std::uint8_t*>(frame.pixels.data()), frame.width,
                             frame.height, frame.width * 4);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_Screenshot)->Arg(640)->Arg(1280)->Unit(benchmark::kMillisecond);

// A label's texture: a sentence wrapped at 300 pixels, 24-pixel DejaVu Sans.
void BM_RenderWrappedLabel(benchmark::State& state) {
    sdl::SdlFontRenderer fonts;
    const TextStyle style{.pixelSize = 24};
    for (auto _ : state) {
        auto tex = fonts.RenderText("Drop the piece close to its place and it glides home.", style, 300);
        benchmark::DoNotOptimize(tex.get());
    }
}
BENCHMARK(BM_RenderWrappedLabel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
