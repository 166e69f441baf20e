#include "platform/sdl/PngWriter.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

// The encoder's functions stay private to this file, so another library of the program may
// carry its own copy of stb_image_write without a clash.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace tessaro::sdl {

namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const std::uint8_t* rgba, int width, int height, int stride) {
    std::vector<std::uint8_t> out;
    if (!rgba || width <= 0 || height <= 0 || stride < width * 4) return out;
    if (stbi_write_png_to_func(AppendBytes, &out, width, height, 4, rgba, stride) == 0) out.clear();
    return out;
}

bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    namespace fs = std::filesystem;
    if (path.empty() || bytes.empty()) return false;
    fs::path target(path);
    fs::path temp = target;
    temp += ".part";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.flush();
        if (!file) {
            file.close();
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    return true;
}

}  // namespace tessaro::sdl
