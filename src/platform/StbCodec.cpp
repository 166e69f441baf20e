// stb_image and stb_image_write themselves (third-party code, compiled without our warnings), with
// their functions kept local to this file, for the whole program. Decoding is limited to PNG and
// JPEG.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "platform/ImageCodec.hpp"

namespace tessaro::stb {

bool Info(const std::uint8_t* bytes, int length, int& width, int& height) {
    int channels = 0;
    return stbi_info_from_memory(bytes, length, &width, &height, &channels) != 0;
}

std::uint8_t* LoadRgba(const std::uint8_t* bytes, int length, int& width, int& height) {
    int channels = 0;
    return stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
}

void Free(std::uint8_t* pixels) {
    stbi_image_free(pixels);
}

const char* FailureReason() {
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown reason";
}

bool WritePng(WriteFunction write, void* context, int width, int height, const std::uint8_t* rgba,
              int stride) {
    return stbi_write_png_to_func(write, context, width, height, 4, rgba, stride) != 0;
}

}  // namespace tessaro::stb
