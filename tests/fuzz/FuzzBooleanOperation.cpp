// The boolean image operation with any sizes and offsets: it must give exactly the canvas that
// its documented steps describe (checked against a plain pixel-by-pixel rendering of them here),
// or refuse with nothing, and never touch memory outside its images.
//
// Input: the operation, the base's and the addition's sizes (1..16 each side), the offset as two
// floats (raw bits, so NaN, infinities and huge values come up too), then the pixels of both
// images (bytes run out: the rest are transparent). Offsets whose canvas would exceed a few
// million pixels are left out, so that one run never allocates more than a few megabytes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "HeadlessWorld.hpp"
#include "imaging/TextureUtility.hpp"

namespace {

using namespace tessaro;
using Op = TextureUtility::BooleanOperation;

constexpr long long kMaxCanvasPixels = 1 << 21;

test::HeadlessWorld& Headless() {
    static test::HeadlessWorld* hw = [] {
        auto* w = new test::HeadlessWorld({.preferencesInMemory = true});
        w->world().log.SetCapturing(false);  // refusals log a warning each: keep no lines
        w->world().log.SetConsoleEnabled(false);
        return w;
    }();
    return *hw;
}

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    float Float() {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | Byte();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

std::shared_ptr<Texture> Image(Reader& in, int w, int h) {
    auto t = Texture::Create(w, h);
    for (Color32& p : t->mutableData()) {
        const std::uint8_t v = in.Byte();
        // Mostly fully transparent or fully visible, sometimes partly: alpha exactly 0 matters.
        const std::uint8_t a = (v & 3) == 0 ? 0 : (v & 3) == 3 ? static_cast<std::uint8_t>(v | 1) : 255;
        p = {v, static_cast<std::uint8_t>(v ^ 0x5a), static_cast<std::uint8_t>(v * 7), a};
    }
    t->Apply();
    return t;
}

Color32 At(const Texture& t, int x, int y) {
    return t.data()[static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width()) +
                    static_cast<std::size_t>(x)];
}

bool Same(Color32 a, Color32 b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Headless();
    Reader in{data, size};
    const std::uint8_t opByte = in.Byte();
    const Op op = static_cast<Op>(opByte % 4);  // 3: a value that is none of the three
    const int bw = 1 + in.Byte() % 16, bh = 1 + in.Byte() % 16;
    const int aw = 1 + in.Byte() % 16, ah = 1 + in.Byte() % 16;
    const Vec2 offset{in.Float(), in.Float()};

    // The documented canvas: the offset rounded up, the growth, the positions.
    const float limit = static_cast<float>(Texture::kMaxSide);
    const bool offsetUsable = std::fabs(offset.x) <= limit && std::fabs(offset.y) <= limit;  // false for NaN
    long long ox = 0, oy = 0, sw = 0, sh = 0;
    if (offsetUsable) {
        ox = static_cast<long long>(std::ceil(offset.x));
        oy = static_cast<long long>(std::ceil(offset.y));
        sw = bw + std::max(0LL, std::llabs(ox) + aw - bw);
        sh = bh + std::max(0LL, std::llabs(oy) + ah - bh);
        if (sw <= Texture::kMaxSide && sh <= Texture::kMaxSide && sw * sh > kMaxCanvasPixels) return -1;
    }
    const bool expected = offsetUsable && sw <= Texture::kMaxSide && sh <= Texture::kMaxSide;

    const auto base = Image(in, bw, bh);
    const auto addition = Image(in, aw, ah);
    const auto result = TextureUtility::ApplyBooleanOperation(op, base, addition, offset);
    if (!expected) {
        if (result) __builtin_trap();
        return 0;
    }
    if (!result || result->width() != sw || result->height() != sh) __builtin_trap();

    const long long gx = sw - bw, gy = sh - bh;
    const long long baseX = ox > 0 ? 0 : gx, baseY = oy > 0 ? 0 : gy;
    const long long addX = ox > 0 ? ox : 0, addY = oy > 0 ? oy : 0;
    for (long long y = 0; y < sh; ++y) {
        for (long long x = 0; x < sw; ++x) {
            const bool inBase = x >= baseX && x < baseX + bw && y >= baseY && y < baseY + bh;
            const bool inAddition = x >= addX && x < addX + aw && y >= addY && y < addY + ah;
            const Color32 u = inBase ? At(*base, static_cast<int>(x - baseX), static_cast<int>(y - baseY))
                                     : Color32{0, 0, 0, 0};
            const Color32 a = inAddition
                                  ? At(*addition, static_cast<int>(x - addX), static_cast<int>(y - addY))
                                  : Color32{0, 0, 0, 0};
            Color32 want = u;
            if (op == Op::Intersection) {
                want = u.a != 0 && a.a != 0 ? a : Color32{0, 0, 0, 0};
            } else if (inAddition && a.a != 0) {
                want = a;
                if (op != Op::Union && u.a != 0) want.a = 0;
            }
            if (!Same(At(*result, static_cast<int>(x), static_cast<int>(y)), want)) __builtin_trap();
        }
    }
    return 0;
}
