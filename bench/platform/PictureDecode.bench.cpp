// Decoding a 12-megapixel picture (4000 x 3000) into a texture, side by side with what the
// libraries do alone into a fresh buffer, and with stb_image (the decoder used before) followed by
// the copy into a texture it needed. Run on one core:
//     taskset -c 0 build/ci/bench/platform/picture_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/ImageCodec.hpp"
#include "platform/PictureDecoder.hpp"

namespace tessaro::bench {
// Thin entry points to stb_image, which StbDecode.cpp compiles as private to itself. The buffer
// returned holds four bytes per pixel, top row first, whatever the file's channels, and must go
// back through StbFree.
std::uint8_t* StbDecode(const std::uint8_t* bytes, int length, int& w, int& h);
void StbFree(std::uint8_t* p);
}  // namespace tessaro::bench

namespace tessaro {
namespace {

// 12,000,000 pixels, so one RGBA picture takes 48,000,000 bytes. WritePng and the library
// benchmarks size their rows and buffers from these constants, not from the file they read.
constexpr int kWidth = 4000, kHeight = 3000;

// Photograph-like content: smooth colour fields with a little sensor noise.
Texture MakePicture() {
    Texture t(kWidth, kHeight);
    // The fixed seed gives the same noise on every call, so the JPEG and both PNG files of one
    // build hold the same picture and their figures can be compared.
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> noise(-3, 3);
    // Clamping comes before the cast because converting an out-of-range float to a byte is
    // undefined. With the fields below it never bites: red stays within 128 ± 100 ± 3, that is 25
    // to 231. The fraction is cut off, not rounded.
    auto level = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 255.f)); };
    Color32* px = t.mutableData().data();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Both run from 0 to just under 1, so the colour fields keep their shape if the
            // picture's size changes.
            float fx = static_cast<float>(x) / kWidth, fy = static_cast<float>(y) / kHeight;
            float r = 128.f + 100.f * std::sin(6.f * fx + 2.f * fy);
            float g = 128.f + 90.f * std::sin(4.f * fy - 3.f * fx + 1.f);
            float b = 110.f + 80.f * std::cos(5.f * (fx + fy));
            *px++ = {level(r + static_cast<float>(noise(rng))), level(g + static_cast<float>(noise(rng))),
                     level(b + static_cast<float>(noise(rng))), 255};
        }
    return t;
}

const std::vector<std::uint8_t>& Jpeg() {
    // Encoded on the first call and then kept. Callers fetch it before their timed loop, so
    // neither making nor encoding the picture enters the figures.
    static const std::vector<std::uint8_t> bytes = EncodeJpeg(MakePicture(), 90);
    return bytes;
}

// RGB (no alpha, as photographs are) or RGBA, written with libpng's default compression.
std::vector<std::uint8_t> WritePng(bool alpha) {
    const Texture t = MakePicture();
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            // libpng hands back the pointer given to png_set_write_fn, here the output vector,
            // which grows with every chunk written.
            auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Must follow png_write_info, which fixes the file's layout at three channels. After this call
    // each row passed in has 16,000 bytes, of which 12,000 are kept.
    if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // rows are given as RGBA, written as RGB
    // Texture rows run bottom-up and PNG rows top-down, so the last texture row goes first: y =
    // 2999 starts at pixel 11,996,000.
    for (int y = kHeight - 1; y >= 0; --y)
        png_write_row(png,
                      reinterpret_cast<png_const_bytep>(t.data().data() + static_cast<size_t>(y) * kWidth));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

const std::vector<std::uint8_t>& Png(bool alpha) {
    // The first call builds both files whichever is asked for, so even a run filtered to one PNG
    // kind waits for two encodings, outside the timed loops.
    static const std::vector<std::uint8_t> rgb = WritePng(false), rgba = WritePng(true);
    return alpha ? rgba : rgb;
}

// --- The game's decode: straight into a new texture ---

void Ours(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    for (auto _ : state) {
        // The result lives for one pass only, so allocating and freeing the texture are part of
        // the time measured, as the buffers are in the library benchmarks.
        DecodedPicture d = DecodePicture(bytes);
        if (!d.texture) state.SkipWithError(d.error.text.c_str());
        benchmark::DoNotOptimize(d.texture->data().data());
    }
}

// --- The libraries alone, into a fresh buffer ---

void TurboJpegAlone(benchmark::State& state) {
    const auto& bytes = Jpeg();
    // One handle serves all passes; creating and destroying it stays outside the timing.
    tjhandle tj = tjInitDecompress();
    for (auto _ : state) {
        // The vector zero-fills its 48,000,000 bytes before the decoder overwrites them, and that
        // fill counts in the figure.
        std::vector<unsigned char> out(static_cast<size_t>(kWidth) * kHeight * 4);
        // A pitch of 0 means rows packed without gaps, 16,000 bytes each. Without the bottom-up
        // flag the rows come out top first, unlike a texture's.
        if (tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), out.data(), kWidth, 0,
                          kHeight, TJPF_RGBA, 0) != 0)
            state.SkipWithError(tjGetErrorStr2(tj));
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(tj);
}

// Read position in a PNG held in memory. It does not own the bytes, and each pass needs a new one
// so that reading starts at 0 again.
struct Reader {
    const std::vector<std::uint8_t>* bytes;
    size_t at = 0;
};

void LibpngAlone(benchmark::State& state, bool alpha) {
    const auto& bytes = Png(alpha);
    for (auto _ : state) {
        std::vector<unsigned char> out(static_cast<size_t>(kWidth) * kHeight * 4);
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        Reader reader{&bytes};
        // Each call copies the next n bytes and moves the position on. It relies on a complete
        // file, as Png supplies.
        png_set_read_fn(png, &reader, [](png_structp p, png_bytep dst, png_size_t n) {
            auto* r = static_cast<Reader*>(png_get_io_ptr(p));
            std::memcpy(dst, r->bytes->data() + r->at, n);
            r->at += n;
        });
        png_read_info(png, info);
        // Adds an opaque alpha byte to each RGB pixel, so both kinds of file fill four bytes per
        // pixel. It has to be set before png_read_update_info, which puts it into effect for the
        // rows.
        if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        for (int y = 0; y < kHeight; ++y)
            png_read_row(png, out.data() + static_cast<size_t>(y) * kWidth * 4, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}

// --- Before: stb_image, then a copy into a texture (rows turned bottom-up) ---

void StbThenCopy(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    for (auto _ : state) {
        int w = 0, h = 0;
        std::uint8_t* rgba = bench::StbDecode(bytes.data(), static_cast<int>(bytes.size()), w, h);
        auto texture = Texture::Create(w, h);
        // Turns the picture over: texture row 0 takes source row h - 1, at byte 2999 * 4000 * 4 =
        // 47,984,000. The target offset counts Color32 pixels and the source offset counts bytes,
        // hence the factor 4 on one side only.
        for (int y = 0; y < h; ++y)
            std::memcpy(texture->mutableData().data() + static_cast<size_t>(y) * static_cast<size_t>(w),
                        rgba + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4,
                        static_cast<size_t>(w) * 4);
        bench::StbFree(rgba);
        benchmark::DoNotOptimize(texture->data().data());
    }
}

// The registration macro takes functions with a State parameter alone, so each wrapper below fixes
// the input for one shared body.
void BM_Jpeg_Ours(benchmark::State& s) {
    Ours(s, Jpeg());
}
void BM_Jpeg_TurboJpegAlone(benchmark::State& s) {
    TurboJpegAlone(s);
}
void BM_Jpeg_StbThenCopy(benchmark::State& s) {
    StbThenCopy(s, Jpeg());
}
void BM_PngRgb_Ours(benchmark::State& s) {
    Ours(s, Png(false));
}
void BM_PngRgb_LibpngAlone(benchmark::State& s) {
    LibpngAlone(s, false);
}
void BM_PngRgb_StbThenCopy(benchmark::State& s) {
    StbThenCopy(s, Png(false));
}
void BM_PngRgba_Ours(benchmark::State& s) {
    Ours(s, Png(true));
}
void BM_PngRgba_LibpngAlone(benchmark::State& s) {
    LibpngAlone(s, true);
}
void BM_PngRgba_StbThenCopy(benchmark::State& s) {
    StbThenCopy(s, Png(true));
}

// Scaled while decoding: a 48-megapixel JPEG (8000 x 6000 made from the same picture, tiled)
// comes out at 5/8 (5000 x 3750), the largest of the decoder's scales under the 24-megapixel target.
void BM_Jpeg48MegapixelsScaledToFiveEighths(benchmark::State& state) {
    // Built once, on the first run. The modulo repeats the picture two by two: pixel (5000, 3500)
    // copies (1000, 500).
    static const std::vector<std::uint8_t> bytes = [] {
        const Texture small = MakePicture();
        Texture big(2 * kWidth, 2 * kHeight);
        for (int y = 0; y < 2 * kHeight; ++y)
            for (int x = 0; x < 2 * kWidth; ++x)
                big.mutableData()[static_cast<size_t>(y) * 2 * kWidth + static_cast<size_t>(x)] =
                    small.data()[static_cast<size_t>(y % kHeight) * kWidth + static_cast<size_t>(x % kWidth)];
        return EncodeJpeg(big, 90);
    }();
    for (auto _ : state) {
        // 8000 x 6000 at 5/8 gives 5000 x 3750, or 18.75 megapixels; 6/8 would give 6000 x 4500,
        // or 27 megapixels, over the target. The width check catches a change in the scale chosen.
        DecodedPicture d = DecodePicture(bytes);
        if (!d.texture || d.texture->width() != 5000) state.SkipWithError("not scaled to 5/8");
        benchmark::DoNotOptimize(d.texture->data().data());
    }
}

// Wall-clock time, not the main thread's CPU time, decides how many iterations are run.
#define PICTURE_BENCH(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseRealTime()
PICTURE_BENCH(BM_Jpeg_Ours);
PICTURE_BENCH(BM_Jpeg_TurboJpegAlone);
PICTURE_BENCH(BM_Jpeg_StbThenCopy);
PICTURE_BENCH(BM_PngRgb_Ours);
PICTURE_BENCH(BM_PngRgb_LibpngAlone);
PICTURE_BENCH(BM_PngRgb_StbThenCopy);
PICTURE_BENCH(BM_PngRgba_Ours);
PICTURE_BENCH(BM_PngRgba_LibpngAlone);
PICTURE_BENCH(BM_PngRgba_StbThenCopy);
PICTURE_BENCH(BM_Jpeg48MegapixelsScaledToFiveEighths);

}  // namespace
}  // namespace tessaro

BENCHMARK_MAIN();
