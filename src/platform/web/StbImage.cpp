// stb_image itself, limited to PNG and JPEG and to decoding from memory. This file is compiled
// without our warnings (it is third-party code).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#include "platform/web/StbImage.hpp"

namespace tessaro::stb {

bool Info(const std::uint8_t* bytes, int length, int& width, int& height) {
    int channels = 0;
    return stbi_info_from_memory(bytes, length, &width, &height, &channels) != 0;
}

std::uint8_t* LoadRgba(const std::uint8_t* bytes, int length, int& width, int& height) {
    int channels = 0;
    return stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
}

void Free(std::uint8_t* pixels) { stbi_image_free(pixels); }

const char* FailureReason() {
    const char* r = stbi_failure_reason();
    return r ? r : "unknown reason";
}

}  // namespace tessaro::stb
