// The engine's side of a frame's drawing: sorting the world's sprites by depth and writing them
// into the draw list (one batch per run of one texture), and telling whether a frame is the same
// as the one on screen. Sprites as a 35 × 35 puzzle has them: a piece and its shadow each.
#include "platform/DrawList.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "HeadlessWorld.hpp"
#include "platform/Camera.hpp"
#include "platform/Drawable.hpp"
#include "platform/World.hpp"

namespace tessaro {
namespace {

// `pieces` pieces, each with a shadow drawn first; from one shared sheet (sheets = 1), from two
// sheets in turn, as a large cut's pieces lie at interleaved depths (sheets = 2), or from a texture
// of their own each (sheets = 0).
struct Heap {
    Heap(int pieces, int sheets) : hw({.screenWidth = 1280, .screenHeight = 720}) {
        hw.MakeCamera(10.f);
        const bool sharedSheet = sheets > 0;
        auto sheet = Texture::Create(2048, 2048), other = Texture::Create(2048, 2048);
        for (int i = 0; i < pieces; ++i) {
            auto texture = !sharedSheet ? Texture::Create(40, 40) : sheets == 2 && i % 2 ? other : sheet;
            const float cell = static_cast<float>(i % 49) * 40.f,
                        row = static_cast<float>(i / 49 % 49) * 40.f;
            RectF rect = sharedSheet ? RectF{cell, row, 40.f, 40.f} : RectF{0.f, 0.f, 40.f, 40.f};
            const Vec3 at{static_cast<float>(i % 50) * 0.3f - 7.5f, static_cast<float>(i / 50) * 0.3f - 7.5f,
                          -0.001f * static_cast<float>(i)};
            for (int shadow = 1; shadow >= 0; --shadow) {
                SceneObject& o = hw.world().CreateObject(shadow ? "piece_Shadow" : "piece");
                o.transform().SetPosition(at + (shadow ? Vec3(0.05f, -0.05f, 0.f) : Vec3(0.f)));
                o.transform().SetRotation(Quat(Vec3(0.f, 0.f, 0.1f * static_cast<float>(i))));
                auto& d = o.AddComponent<SpriteDrawable>();
                d.sprite = Sprite::Create(texture, rect, {0.5f, 0.5f}, 100.f);
                d.sortingOrder = shadow ? -1 : 0;
            }
        }
    }
    test::HeadlessWorld hw;
};

void BM_RenderWorldIntoDrawList(benchmark::State& state) {
    const int pieces = static_cast<int>(state.range(0));
    Heap heap(pieces, static_cast<int>(state.range(1)));
    DrawList list;
    for (auto _ : state) {
        list.Clear();
        heap.hw.world().Render(list);
        benchmark::DoNotOptimize(list.batches().data());
    }
    state.counters["batches"] = static_cast<double>(list.batches().size());
    state.SetItemsProcessed(state.iterations() * pieces * 2);
}
BENCHMARK(BM_RenderWorldIntoDrawList)
    ->ArgNames({"pieces", "sheet"})
    ->Args({1225, 1})
    ->Args({1225, 2})
    ->Args({1225, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

// The test a still frame passes before it is skipped: two lists of the same picture compared.
void BM_CompareStillFrames(benchmark::State& state) {
    Heap heap(static_cast<int>(state.range(0)), 1);
    DrawList shown, next;
    heap.hw.world().Render(shown);
    heap.hw.world().Render(next);
    for (auto _ : state) benchmark::DoNotOptimize(next.SameAs(shown));
}
BENCHMARK(BM_CompareStillFrames)->Arg(1225)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessaro

BENCHMARK_MAIN();
