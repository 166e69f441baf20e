// The cut alone: a picture into pieces on sheets, without the scene objects.
//   cutting_bench --benchmark_filter=35x35
#include "cutting/CutJob.hpp"

#include <benchmark/benchmark.h>

#include "generation/KnobTemplate.hpp"

namespace tessaro::cutting {
namespace {

// Builds a test gradient in which each channel keeps only the low 8 bits, so the colours repeat
// every 256 pixels: at x = 300, y = 10 the pixel is (44, 10, 54).
std::shared_ptr<Texture> Picture(int width, int height) {
    auto t = Texture::Create(width, height);
    std::vector<Color32>& px = t->mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = {
                static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x + y),
                255};
    return t;
}

// The picture and knob are made once, before the clock starts, while a new CutJob is built, run
// and destroyed inside every timed iteration. The fixed seed gives each iteration the same
// request.
void Cut(benchmark::State& state, int width, int height, int grid, bool shadows) {
    CutRequest request;
    request.picture = Picture(width, height);
    request.knob = MakeKnobTemplate();
    request.cols = request.rows = grid;
    request.seed = 1;
    request.shadows = shadows;
    for (auto _ : state) {
        CutJob job(request);
        if (!job.Run()) {
            state.SkipWithError(job.failure().c_str());
            // Leaving the loop early is allowed only because SkipWithError came first; the library
            // treats any other early exit as an error.
            break;
        }
        benchmark::DoNotOptimize(job.result().sheets.data());
    }
    state.counters["pieces"] = grid * grid;
    state.counters["megapixels"] = static_cast<double>(width) * height / 1e6;
}

// The second argument becomes part of the benchmark's name, which --benchmark_filter matches.
BENCHMARK_CAPTURE(Cut, 35x35_from_4000x3000_shadows, 4000, 3000, 35, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cut, 35x35_from_4000x3000, 4000, 3000, 35, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cut, 10x10_from_1600x1200_shadows, 1600, 1200, 10, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaro::cutting

BENCHMARK_MAIN();
