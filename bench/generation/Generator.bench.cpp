// Generating puzzles from large pictures: the cut, the piece objects and the controller's
// preparation, as CreatePuzzleFromImage does them in one call.
//   generation_bench --benchmark_filter=35x35
// Peak memory of one scenario: /usr/bin/time -v generation_bench --benchmark_filter=<name>
#include <benchmark/benchmark.h>

#include "HeadlessWorld.hpp"
#include "generation/KnobTemplate.hpp"
#include "generation/PuzzleGenerator_Runtime.hpp"
#include "platform/SceneObject.hpp"

namespace tessaro {
namespace {

std::shared_ptr<Texture> Picture(int width, int height) {
    auto t = Texture::Create(width, height);
    std::vector<Color32>& px = t->mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = {
                static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x + y),
                255};
    t->name = "bench";
    return t;
}

void Generate(benchmark::State& state, int width, int height, int grid, bool shadows) {
    test::HeadlessWorld hw;
    auto picture = Picture(width, height);
    auto& gen = hw.world().CreateObject("Generator").AddComponent<PuzzleGenerator_Runtime>();
    gen.subElement = MakeKnobTemplate();
    gen.seed = 1;
    gen.useShadows = shadows;
    for (auto _ : state) {
        gen.cols = gen.rows = grid;
        PuzzleController* puzzle = gen.CreatePuzzleFromImage(picture);
        if (!puzzle) {
            state.SkipWithError(gen.failure().c_str());
            break;
        }
        benchmark::DoNotOptimize(puzzle);
        state.PauseTiming();
        hw.world().DestroyImmediate(&puzzle->sceneObject());
        state.ResumeTiming();
    }
    state.counters["pieces"] = grid * grid;
    state.counters["megapixels"] = static_cast<double>(width) * height / 1e6;
}

BENCHMARK_CAPTURE(Generate, 35x35_from_4000x3000, 4000, 3000, 35, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK_CAPTURE(Generate, 35x35_from_4000x3000_shadows, 4000, 3000, 35, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
// The largest size a player can choose for a catalogue picture (1600 × 1200), as the game cuts it.
BENCHMARK_CAPTURE(Generate, 35x35_from_1600x1200_shadows, 1600, 1200, 35, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
BENCHMARK_CAPTURE(Generate, 10x10_from_1600x1200, 1600, 1200, 10, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Generate, 10x10_from_1600x1200_shadows, 1600, 1200, 10, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaro

BENCHMARK_MAIN();
