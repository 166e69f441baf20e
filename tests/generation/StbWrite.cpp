// stb_image_write, compiled without our warnings (third-party code).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include "StbWrite.hpp"

#include <stb/stb_image_write.h>

namespace tessaro::stbw {

namespace {
// The encoder may deliver its output in several chunks; each is added at the end of the vector
// passed as context.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<std::uint8_t> Png(const std::uint8_t* rgba, int width, int height) {
    std::vector<std::uint8_t> out;
    // The last argument is the row stride in bytes: rows are tightly packed, so a width of 300
    // gives 1200. Clearing drops partial output, so empty always means failure.
    if (!stbi_write_png_to_func(Append, &out, width, height, 4, rgba, width * 4)) out.clear();
    return out;
}

std::vector<std::uint8_t> Jpeg(const std::uint8_t* rgba, int width, int height, int quality) {
    std::vector<std::uint8_t> out;
    if (!stbi_write_jpg_to_func(Append, &out, width, height, 4, rgba, quality)) out.clear();
    return out;
}

}  // namespace tessaro::stbw
