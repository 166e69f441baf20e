// Text as a player types it or a command line gives it, read as a picture address: it is a file,
// a web address or refused with a reason, never anything in between.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/PictureAddress.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tessaro::PictureAddress a = tessaro::ParsePictureAddress(text);
    if (a.valid() == !a.problem.empty()) __builtin_trap();  // a refusal always says why
    if (a.isFile() && (a.path.empty() || a.path.front() != '/' || a.path.find('\0') != std::string::npos))
        __builtin_trap();
    if (a.isWeb() && (a.url.empty() || a.url.find_first_of("\r\n") != std::string::npos)) __builtin_trap();
    (void)tessaro::PictureName(a);
    return 0;
}
