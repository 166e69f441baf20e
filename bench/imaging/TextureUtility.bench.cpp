// TextureUtility on a 12-megapixel picture (4000 x 3000), each function in its texture form and,
// where it has one, its pixel-array form. Run on one core:
//     taskset -c 0 build/bench/imaging/imaging_bench --benchmark_min_time=1
#include "imaging/TextureUtility.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace tessaro {
namespace {

using TU = TextureUtility;
constexpr int kWidth = 4000, kHeight = 3000;

// Photograph-like content: smooth colour fields with a little sensor noise, so neighbouring pixels
// are close but seldom equal.
std::shared_ptr<Texture> MakePicture() {
    auto t = Texture::Create(kWidth, kHeight);
    // The fixed seed makes every call repeat the same noise, so MakeCutOut starts from the same
    // pixels that Picture() holds.
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> noise(-3, 3);
    // Clamping comes before the cast because converting a float outside the byte's range is
    // undefined. The fields below stay inside it even with noise: red, for example, runs from 28
    // to 228, so at most 25 to 231.
    auto level = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f)); };
    Color32* px = t->mutableData().data();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            float fx = static_cast<float>(x) / kWidth, fy = static_cast<float>(y) / kHeight;
            float r = 128.f + 100.f * std::sin(6.f * fx + 2.f * fy);
            float g = 128.f + 90.f * std::sin(4.f * fy - 3.f * fx + 1.f);
            float b = 110.f + 80.f * std::cos(5.f * (fx + fy));
            *px++ = {level(r + static_cast<float>(noise(rng))), level(g + static_cast<float>(noise(rng))),
                     level(b + static_cast<float>(noise(rng))), 255};
        }
    t->Apply();
    return t;
}

// The picture cut out as an ellipse (transparent outside), as a stroked piece would be.
std::shared_ptr<Texture> MakeCutOut() {
    // A picture of its own is made and copied here, so clearing alpha below cannot touch the one
    // Picture() shares.
    auto t = std::make_shared<Texture>(*MakePicture());
    Color32* px = t->mutableData().data();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x, ++px) {
            // Offsets from the centre are divided by the half-axes, 1800 pixels across and 1350
            // down, so the ellipse's edge lies at distance 1. On the middle row, x = 3700 gives
            // about 0.94 and stays, while x = 3900 gives about 1.06 and becomes transparent. Only
            // alpha changes; the colour underneath remains.
            float dx = (static_cast<float>(x) - kWidth / 2.f) / (kWidth * 0.45f);
            float dy = (static_cast<float>(y) - kHeight / 2.f) / (kHeight * 0.45f);
            if (dx * dx + dy * dy > 1.f) px->a = 0;
        }
    return t;
}

// The picture is built on the first call and then shared by the benchmarks of the run, so code
// that receives it must leave it unchanged. Callers fetch it before their timed loop, which keeps
// its cost out of the figures.
const std::shared_ptr<Texture>& Picture() {
    static const std::shared_ptr<Texture> picture = MakePicture();
    return picture;
}
const std::shared_ptr<Texture>& CutOut() {
    static const std::shared_ptr<Texture> cutOut = MakeCutOut();
    return cutOut;
}
// The same picture as a pixel array, converted once, so the array benchmarks do not time
// GetPixels.
const std::vector<ColorRGBA>& PicturePixels() {
    static const std::vector<ColorRGBA> pixels = Picture()->GetPixels();
    return pixels;
}

// Times f on the shared picture; f must return a shared texture. The result dies at the end of
// each iteration, so releasing it is timed along with making it.
template <class F>
void RunTexture(benchmark::State& state, F f) {
    const auto& source = Picture();
    CutOut();  // made before the clock starts
    for (auto _ : state) {
        std::shared_ptr<Texture> result = f(source);
        benchmark::DoNotOptimize(result->data().data());
    }
    // Items are source pixels, whatever the size of the result: BM_ScaleUp writes 48 million
    // pixels and BM_Crop1000 one million, yet both count 12 million per iteration. Compare their
    // times rather than their item rates with the other benchmarks. iterations() is 64-bit and
    // stands first, so the product does not overflow an int.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Counterpart of RunTexture for functions that take and return pixel arrays, counting items the
// same way so that the two forms can be compared.
template <class F>
void RunArray(benchmark::State& state, F f) {
    const auto& source = PicturePixels();
    for (auto _ : state) {
        std::vector<ColorRGBA> result = f(source);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ScaleDown(benchmark::State& s) {
    RunTexture(s, [](auto& t) { return TU::Scale(t, 2000, 1500); });
}
// Doubling both sides gives four times the source's pixels, so allocating the result weighs more
// here than in BM_ScaleDown, whose result has a quarter of them.
void BM_ScaleUp(benchmark::State& s) {
    RunTexture(s, [](auto& t) { return TU::Scale(t, 8000, 6000); });
}
void BM_Rotate90(benchmark::State& s) {
    RunTexture(s, [](auto& t) { return TU::Rotate90(t); });
}
// A bare pixel array does not carry its dimensions, so the width and height are passed along.
void BM_Rotate90_Array(benchmark::State& s) {
    RunArray(s, [](auto& p) { return TU::Rotate90(p, kWidth, kHeight); });
}
void BM_Rotate30(benchmark::State& s) {
    RunTexture(s, [](auto& t) { return TU::Rotate(t, 30.f); });
}
void BM_FlipHorizontally(benchmark::State& s) {
    RunTexture(s, [](auto& t) { return TU::FlipHorizontally(t); });
}
void BM_FlipVertically(benchmark::State& s) {
    RunTexture(s, [](auto& t) { return TU::FlipVertically(t); });
}
void BM_Crop1000(benchmark::State& s) {
    RunTexture(s, [](auto& t) { return TU::Crop(t, {1500.f, 1000.f, 1000.f, 1000.f}); });
}
void BM_ChangeHSB(benchmark::State& s) {
    RunTexture(s, [](auto& t) { return TU::ChangeHSB(t, 0.1f, -0.1f, 0.05f); });
}
void BM_ChangeHSB_Array(benchmark::State& s) {
    RunArray(s, [](auto& p) { return TU::ChangeHSB(p, 0.1f, -0.1f, 0.05f); });
}
void BM_Grayscale(benchmark::State& s) {
    RunTexture(s, [](auto& t) { return TU::Grayscale(t); });
}
void BM_Grayscale_Array(benchmark::State& s) {
    RunArray(s, [](auto& p) { return TU::Grayscale(p); });
}
void BM_Negative(benchmark::State& s) {
    RunTexture(s, [](auto& t) { return TU::Negative(t); });
}
void BM_Negative_Array(benchmark::State& s) {
    RunArray(s, [](auto& p) { return TU::Negative(p); });
}
// RunTexture has already built the mask, so CutOut() costs only a lookup inside the timed call.
void BM_ApplyMask(benchmark::State& s) {
    RunTexture(s, [](auto& t) { return TU::ApplyMask(t, CutOut()); });
}
// The array form writes the masked array into a texture the caller keeps.
void BM_ApplyMask_Array(benchmark::State& s) {
    // This benchmark does not go through RunTexture, so it must build the mask itself before the
    // loop; otherwise the first iteration could pay for it.
    CutOut();
    // A private copy keeps the shared array intact whatever the call does with its argument.
    std::vector<ColorRGBA> pixels = PicturePixels();
    auto result = Texture::Create(kWidth, kHeight);
    for (auto _ : s) {
        TU::ApplyMask(pixels, CutOut(), result);
        benchmark::DoNotOptimize(result->data().data());
    }
    s.SetItemsProcessed(s.iterations() * kWidth * kHeight);
}
// Has its own loop because RunTexture passes the fully opaque picture, whereas a stroke needs an
// outline between opaque and transparent pixels to follow.
void BM_Stroke3(benchmark::State& s) {
    const auto& source = CutOut();
    for (auto _ : s) {
        auto result = TU::Stroke(source, 3, {0.1f, 0.1f, 0.f, 0.f}, TU::BlendMode::Additive);
        benchmark::DoNotOptimize(result->data().data());
    }
    s.SetItemsProcessed(s.iterations() * kWidth * kHeight);
}

// Allocating and zeroing a result of the picture's size: what every texture form pays before its
// own pass, and the array forms four times over.
void BM_NewTexture(benchmark::State& s) {
    for (auto _ : s) {
        auto t = Texture::Create(kWidth, kHeight);
        benchmark::DoNotOptimize(t->data().data());
    }
}
void BM_NewPixelArray(benchmark::State& s) {
    for (auto _ : s) {
        // The cast makes the multiplication run in size_t, and this constructor value-initialises
        // every element, so the memory is written as well as reserved.
        std::vector<ColorRGBA> p(static_cast<std::size_t>(kWidth) * kHeight);
        benchmark::DoNotOptimize(p.data());
    }
}

// Gives each benchmark the same time unit, so the rows of the report can be read against each
// other.
#define IMAGING_BENCH(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)
// Benchmarks run in the order they are registered, so the two allocation baselines are reported
// ahead of the functions whose times include such an allocation.
IMAGING_BENCH(BM_NewTexture);
IMAGING_BENCH(BM_NewPixelArray);
IMAGING_BENCH(BM_ScaleDown);
IMAGING_BENCH(BM_ScaleUp);
IMAGING_BENCH(BM_Rotate90);
IMAGING_BENCH(BM_Rotate90_Array);
IMAGING_BENCH(BM_Rotate30);
IMAGING_BENCH(BM_FlipHorizontally);
IMAGING_BENCH(BM_FlipVertically);
IMAGING_BENCH(BM_Crop1000);
IMAGING_BENCH(BM_ChangeHSB);
IMAGING_BENCH(BM_ChangeHSB_Array);
IMAGING_BENCH(BM_Grayscale);
IMAGING_BENCH(BM_Grayscale_Array);
IMAGING_BENCH(BM_Negative);
IMAGING_BENCH(BM_Negative_Array);
IMAGING_BENCH(BM_ApplyMask);
IMAGING_BENCH(BM_ApplyMask_Array);
IMAGING_BENCH(BM_Stroke3);

}  // namespace
}  // namespace tessaro

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
