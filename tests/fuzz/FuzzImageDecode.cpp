// Bytes as the web client hands them to the decoder: any download must decode or be refused.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Texture.hpp"
#include "platform/web/ImageDecoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto texture = tessaro::DecodeImage(std::span<const std::uint8_t>(data, size), &error);
    if (texture) {
        if (texture->width() <= 0 || texture->height() <= 0 ||
            texture->width() > tessaro::Texture::kMaxSide || texture->height() > tessaro::Texture::kMaxSide)
            __builtin_trap();
        if (texture->data().size() !=
            static_cast<std::size_t>(texture->width()) * static_cast<std::size_t>(texture->height()))
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
