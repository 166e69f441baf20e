// Catalogue text from a file a person edits: any bytes must give entries or messages, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scenes/Catalogue.hpp"

namespace {

// A kept path may name "..jpg" but never climb: no part is "." or "..", none is empty, no
// leading '/', no backslash.
bool BelowAssetFolder(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    tessaro::scenes::Catalogue c = tessaro::scenes::ParseCatalogue(text, "fuzz.json");
    for (const auto& e : c.entries) {
        if (e.cols < 2 || e.cols > 35 || e.rows < 2 || e.rows > 35) __builtin_trap();
        if (!BelowAssetFolder(e.picture)) __builtin_trap();
        if (!e.preview.empty() && !BelowAssetFolder(e.preview)) __builtin_trap();
    }
    return 0;
}
