/*
 * Backs the image functions with a lazily built conversion table and with argument checks that log
 * the reason for a refusal and return false, leaving the caller to give up.
 */
#include "imaging/PixelAccess.hpp"

#include <string>

#include "platform/World.hpp"

namespace tessaro::imaging {

const std::array<float, 256>& LevelToFloat() {
    // Built once, on the first call, even when threads race for it; the reference stays valid for
    // later calls.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            auto level = static_cast<std::uint8_t>(i);
            // Only red is converted, yet ToFloat reads this table for all four channels, alpha
            // included.
            t[static_cast<std::size_t>(i)] = ColorRGBA(Color32{level, 0, 0, 0}).r;
        }
        return t;
    }();
    return table;
}

void Warn(std::string_view text) {
    if (World::Exists()) World::Get().log.Warning(text);
}

bool UsableSource(const std::shared_ptr<const Texture>& source, std::string_view function,
                  std::string_view argument) {
    // The null test must come first, since the size calls dereference the pointer.
    if (source && source->width() >= 1 && source->height() >= 1) return true;
    Warn(std::string(function) + " is impossible! " + std::string(argument) +
         " should be a texture of at least 1x1");
    return false;
}

bool UsableSize(int width, int height, std::string_view function, std::string_view tooSmall) {
    // Checked before the upper limit, so 0 x 20000 logs only `tooSmall`.
    if (width < 1 || height < 1) {
        Warn(tooSmall);
        return false;
    }
    if (width > Texture::kMaxSide || height > Texture::kMaxSide) {
        Warn(std::string(function) + " is impossible! Size should be at most " +
             std::to_string(Texture::kMaxSide) + "x" + std::to_string(Texture::kMaxSide));
        return false;
    }
    return true;
}

}  // namespace tessaro::imaging
