/*
 * Fills a sibling file first and renames it over the target at the end, so a failed write leaves
 * an earlier picture there intact.
 */
#include "platform/sdl/PngWriter.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tessaro::sdl {

bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    namespace fs = std::filesystem;
    if (path.empty() || bytes.empty()) return false;
    fs::path target(path);
    fs::path temp = target;
    // Appended to the whole name: shot.png gives shot.png.part.
    temp += ".part";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes go out now, so a full disk fails the check below, not unnoticed in the
        // destructor.
        file.flush();
        if (!file) {
            file.close();
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    // The block above has already closed the stream.
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    return true;
}

}  // namespace tessaro::sdl
