// Catalogue text from a file a person edits: any bytes must give entries or messages, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scenes/Catalogue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    tessaro::scenes::Catalogue c = tessaro::scenes::ParseCatalogue(text, "fuzz.json");
    for (const auto& e : c.entries) {
        if (e.cols < 2 || e.cols > 35 || e.rows < 2 || e.rows > 35) __builtin_trap();
        if (e.picture.empty() || e.picture.front() == '/' || e.picture.find("..") != std::string::npos) __builtin_trap();
    }
    return 0;
}
