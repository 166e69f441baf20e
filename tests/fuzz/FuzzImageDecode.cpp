// Bytes as a file or a download hands them to the picture decoders (libpng, libjpeg-turbo): any
// input must decode within the limits or be refused with a reason. The limits are small here, so
// that scaling while decoding is exercised on small inputs too.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/PictureDecoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // The length picks the limits: full size, or a target of a few thousand pixels.
    tessaro::DecodeLimits limits;
    limits.maxPixels = 1 << 22;
    if (size & 1) limits.targetPixels = 4096;
    tessaro::PictureDecoder decoder(bytes, limits);
    while (!decoder.Step(std::chrono::milliseconds(1))) {
    }
    auto texture = decoder.TakeTexture();
    if (texture) {
        const std::int64_t pixels = static_cast<std::int64_t>(texture->width()) * texture->height();
        if (texture->width() <= 0 || texture->height() <= 0 || pixels > limits.targetPixels ||
            texture->width() > limits.maxSide || texture->height() > limits.maxSide)
            __builtin_trap();
        if (texture->data().size() != static_cast<std::size_t>(pixels)) __builtin_trap();
        if (decoder.error()) __builtin_trap();
    } else if (decoder.error().text.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
