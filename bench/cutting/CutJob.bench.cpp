// The cut alone: a picture into pieces on sheets, without the scene objects.
//   cutting_bench --benchmark_filter=35x35
#include "cutting/CutJob.hpp"

#include <benchmark/benchmark.h>

#include "cutting/CutResolution.hpp"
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

void Cut(benchmark::State& state, int width, int height, int grid, bool shadows, bool lit = false) {
    CutRequest request;
    request.picture = Picture(width, height);
    request.knob = MakeKnobTemplate();
    request.cols = request.rows = grid;
    request.seed = 1;
    request.shadows = shadows;
    // Lit images with the game's shadow: a tenth of a unit of 100 pixels, the picture cut at 0.73.
    request.lit = lit;
    request.litShadowOffset = {7.3f, -7.3f};
    double sheetPixels = 0.0, usedPixels = 0.0, litPixels = 0.0;
    for (auto _ : state) {
        CutJob job(request);
        if (!job.Run()) {
            state.SkipWithError(job.failure().c_str());
            break;
        }
        benchmark::DoNotOptimize(job.result().sheets.data());
        // What the sheets hold (with their smaller levels), and how much of it the images take.
        sheetPixels = usedPixels = litPixels = 0.0;
        for (const auto& sheet : job.result().sheets) {
            double pixels = static_cast<double>(sheet->width()) * sheet->height();
            for (const auto& level : sheet->levels)
                pixels += static_cast<double>(level->width()) * level->height();
            sheetPixels += pixels;
            if (sheet->name.starts_with("LitSheet")) litPixels += pixels;
        }
        for (const CutPiece& p : job.result().pieces) {
            usedPixels += static_cast<double>(p.rect.width) * p.rect.height;
            usedPixels += static_cast<double>(p.shadowRect.width) * p.shadowRect.height;
        }
    }
    state.counters["sheetMB"] = sheetPixels * 4.0 / 1e6;
    state.counters["imagesMB"] = usedPixels * 4.0 / 1e6;
    state.counters["litMB"] = litPixels * 4.0 / 1e6;
    state.counters["pieces"] = grid * grid;
    state.counters["megapixels"] = static_cast<double>(width) * height / 1e6;
}

// A 12-megapixel photo reduced to what a 1920 x 1080 screen's highest zoom shows of it, before
// the cut.
void Reduce(benchmark::State& state) {
    const auto picture = Picture(4000, 3000);
    for (auto _ : state) benchmark::DoNotOptimize(Downscale(*picture, 2923, 2192));
}
BENCHMARK(Reduce)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Cut, 35x35_from_4000x3000_shadows, 4000, 3000, 35, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cut, 35x35_from_4000x3000, 4000, 3000, 35, false)->Unit(benchmark::kMillisecond);
// The same photo reduced to what a 1920 x 1080 screen's highest zoom shows of it.
BENCHMARK_CAPTURE(Cut, 35x35_from_2923x2192_shadows, 2923, 2192, 35, true)->Unit(benchmark::kMillisecond);
// With the lit images the game asks for.
BENCHMARK_CAPTURE(Cut, 35x35_from_2923x2192_lit, 2923, 2192, 35, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cut, 10x10_from_1600x1200_shadows, 1600, 1200, 10, true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaro::cutting

BENCHMARK_MAIN();
