/*
 * Encodes pictures in memory and puts finished bytes on disk. The encoders convert with ToBytes
 * and let the stb writer hand its output to AppendBytes, which collects it in a vector.
 * WriteFileAtomically knows nothing of image formats and takes whatever bytes it is given.
 */
#include "ImageFiles.hpp"

#include <fstream>
#include <system_error>

#include "StbImageWrite.hpp"

namespace tessaro::assetgen {

namespace {

// The writer may call this many times for one picture, so it appends. The context must point to
// the output vector.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* begin = static_cast<const unsigned char*>(data);
    out->insert(out->end(), begin, begin + size);
}

}  // namespace

std::vector<unsigned char> EncodeJpeg(const Image& image, int quality) {
    const std::vector<unsigned char> rgb = ToBytes(image);
    std::vector<unsigned char> out;
    stbi_write_jpg_to_func(AppendBytes, &out, image.width, image.height, 3, rgb.data(), quality);
    return out;
}

std::vector<unsigned char> EncodePng(const Image& image) {
    const std::vector<unsigned char> rgb = ToBytes(image);
    std::vector<unsigned char> out;
    // The last argument is the row stride in bytes; rows are packed without padding.
    stbi_write_png_to_func(AppendBytes, &out, image.width, image.height, 3, rgb.data(), image.width * 3);
    return out;
}

std::vector<unsigned char> EncodePng(const ImageRGBA& image) {
    const std::vector<unsigned char> rgba = ToBytes(image);
    std::vector<unsigned char> out;
    stbi_write_png_to_func(AppendBytes, &out, image.width, image.height, 4, rgba.data(), image.width * 4);
    return out;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const unsigned char> bytes,
                         std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot create folder " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    // Staying in the same folder keeps the rename within one file system.
    fs::path temp = path;
    temp += ".part";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes buffered data, so a full disk shows up in the check below.
        file.close();
        if (!file) {
            fs::remove(temp, ec);
            error = "cannot write " + path.string();
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "cannot write " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace tessaro::assetgen
