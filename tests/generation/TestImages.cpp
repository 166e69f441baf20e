/*
 * Builds patterned textures and turns them into PNG or JPEG bytes that a test can serve, store or
 * compare. Both encoders pass through TopDownRgba, which reverses the row order before the stbw
 * writers see the pixels. AsString and WriteFile then carry the bytes unchanged into a response
 * body or onto disk.
 */
#include "TestImages.hpp"

#include <fstream>

#include "StbWrite.hpp"

namespace tessaro::test {

std::shared_ptr<Texture> PatternTexture(int width, int height, std::string name) {
    auto t = Texture::Create(width, height);
    t->name = std::move(name);
    // The channels are cut to 8 bits and wrap: x = 40, y = 0 gives red 280, stored as 24.
    std::vector<Color32>& px = t->mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[static_cast<size_t>(y * width + x)] = {static_cast<std::uint8_t>(x * 7 + y),
                                                      static_cast<std::uint8_t>(y * 5 + x / 3),
                                                      static_cast<std::uint8_t>((x ^ y) & 0xff), 255};
    t->Apply();
    return t;
}

namespace {
// Files hold rows top-down; textures bottom-up.
std::vector<std::uint8_t> TopDownRgba(const Texture& t) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()) * 4);
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            Color32 c = t.data()[static_cast<size_t>(y * t.width() + x)];
            // The row is mirrored: with height 3, texture row 0 lands in file row 2. Four bytes
            // follow for each pixel.
            size_t o = (static_cast<size_t>(t.height() - 1 - y) * static_cast<size_t>(t.width()) +
                        static_cast<size_t>(x)) *
                       4;
            rgba[o] = c.r;
            rgba[o + 1] = c.g;
            rgba[o + 2] = c.b;
            rgba[o + 3] = c.a;
        }
    return rgba;
}
}  // namespace

std::vector<std::uint8_t> EncodePng(const Texture& t) {
    // The temporary array lives until the end of this statement, so its pointer stays valid during
    // the call.
    return stbw::Png(TopDownRgba(t).data(), t.width(), t.height());
}

std::vector<std::uint8_t> EncodeJpeg(const Texture& t, int quality) {
    return stbw::Jpeg(TopDownRgba(t).data(), t.width(), t.height(), quality);
}

std::string AsString(const std::vector<std::uint8_t>& bytes) {
    // The length comes from the range, so zero bytes inside an image do not cut the string short.
    return std::string(bytes.begin(), bytes.end());
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tessaro::test
