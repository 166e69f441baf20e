// The game's side of drawing a 35 × 35 play frame, without a GPU: the world written into the draw
// list (visibility, depth order, sprite corners, batching) and the batches turned into the
// vertices SDL takes. The scene is laid out as the game lays a scattered puzzle at 1280 × 720:
// a root with 1,225 pieces of about twelve pixels, a shadow under each as its child, the pieces cut
// on two sheets whose pieces lie at interleaved depths and the shadows on one sheet. The pieces are
// drawn from their sheets' second smaller level, as there; with `lit`, each loose piece draws its
// lit image (itself over its shadow, from a sheet of its own) in place of the two.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "HeadlessWorld.hpp"
#include "platform/Camera.hpp"
#include "platform/DrawList.hpp"
#include "platform/Drawable.hpp"
#include "platform/World.hpp"
#include "platform/sdl/SdlRenderer.hpp"

using namespace tessaro;

namespace {

constexpr int kSide = 35;

struct PlayTable {
    test::HeadlessWorld hw{{.screenWidth = 1280, .screenHeight = 720}};
    std::vector<Transform*> pieces;

    explicit PlayTable(bool lit) {
        // 1 world unit = 10 pixels: the view is 128 × 72 units around the origin.
        hw.MakeCamera(36.f);
        auto sheet0 = Texture::Create(2048, 2048), sheet1 = Texture::Create(2048, 2048);
        sheet0->BuildLevels(3);
        sheet1->BuildLevels(3);
        auto shadows = Texture::Create(512, 512);
        auto litSheet = Texture::Create(512, 512);
        SceneObject& root = hw.world().CreateObject("Puzzle_Bench");
        for (int i = 0; i < kSide * kSide; ++i) {
            const int col = i % 49, row = i / 49;
            // Sprites of 1.2 units (12 pixels) on a 1.6-unit grid: apart, as a scatter lays them.
            SceneObject& piece = hw.world().CreateObject("piece", &root.transform());
            piece.transform().SetLocalPosition({-39.f + 1.6f * static_cast<float>(col),
                                                -20.f + 1.6f * static_cast<float>(row),
                                                -0.001f * static_cast<float>((i * 7919) % 1225)});
            auto& d = piece.AddComponent<SpriteDrawable>();
            const RectF cell{static_cast<float>(i % 32 * 64), static_cast<float>(i / 32 % 32 * 64), 64.f,
                             64.f};
            d.sprite = Sprite::Create(i % 3 == 0 ? sheet1 : sheet0, cell, {0.5f, 0.5f}, 64.f / 1.2f);
            SceneObject& shadow = hw.world().CreateObject("piece_Shadow", &piece.transform());
            shadow.transform().SetLocalPosition({0.1f, -0.1f, 1.f});
            auto& s = shadow.AddComponent<SpriteDrawable>();
            const RectF half{cell.x / 2.f, cell.y / 2.f, 18.f, 18.f};
            s.sprite = Sprite::Create(shadows, half, {0.5f, 0.5f}, 18.f / 1.4f);
            s.color = {0.f, 0.f, 0.f, 0.5f};
            s.sortingOrder = -1;
            if (lit) {
                auto image = std::make_shared<LitSprite>();
                image->sprite = Sprite::Create(litSheet, {cell.x / 4.f, cell.y / 4.f, 18.f, 18.f},
                                               {0.45f, 0.55f}, 64.f / 1.2f / 4.f);
                image->level = 2;
                image->shadowColour = s.color;
                image->shadowOffset = {0.1f, -0.1f};
                d.lit = std::move(image);
                d.litAllowed = true;
                s.shadowOfParent = true;
            }
            pieces.push_back(&piece.transform());
        }
    }
};

// One frame: the draw list built anew and every batch turned into SDL's vertices. With `dragged`,
// one piece is lifted and moves each frame, as while the player drags it.
void BM_PlayFrameGameSide(benchmark::State& state) {
    const bool dragged = state.range(0) != 0;
    PlayTable table(state.range(1) != 0);
    Transform& held = *table.pieces[600];
    if (dragged) held.SetLocalPosition({0.f, 0.f, -5.f});
    DrawList list;
    std::vector<SDL_Vertex> vertices;
    float t = 0.f;
    for (auto _ : state) {
        if (dragged) {
            t += 0.1f;
            held.SetLocalPosition({10.f * std::sin(t), 5.f * std::cos(t), -5.f});
        }
        list.Clear();
        table.hw.world().Render(list);
        vertices.clear();
        for (const DrawBatch& b : list.batches()) sdl::AppendSdlVertices(b, 720.f, vertices);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["batches"] = static_cast<double>(list.batches().size());
    state.SetItemsProcessed(state.iterations() * kSide * kSide * 2);
}
BENCHMARK(BM_PlayFrameGameSide)
    ->ArgNames({"dragged", "lit"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
