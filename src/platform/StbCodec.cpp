// stb_image_write itself (third-party code, compiled without our warnings), with its functions
// kept local to this file, for the whole program: PNG encoding, for which no library of the
// platform's is used.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "platform/ImageCodec.hpp"

namespace tessaro::stb {

bool WritePng(WriteFunction write, void* context, int width, int height, const std::uint8_t* rgba,
              int stride) {
    return stbi_write_png_to_func(write, context, width, height, 4, rgba, stride) != 0;
}

}  // namespace tessaro::stb
