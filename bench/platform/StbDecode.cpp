// stb_image, the decoder the game used before libpng and libjpeg-turbo: kept here only so that
// the benchmark can show the figures side by side.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <cstdint>

namespace tessaro::bench {
std::uint8_t* StbDecode(const std::uint8_t* bytes, int length, int& w, int& h) {
    int channels = 0;
    return stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
}
void StbFree(std::uint8_t* p) {
    stbi_image_free(p);
}
}  // namespace tessaro::bench
