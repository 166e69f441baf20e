/*
 * Compares text byte by byte without allocating; the prefix test is equality on a slice.
 */
#include "platform/CaseFreeText.hpp"

namespace tessaro::text {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Past this, one index is in range for both views.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

}  // namespace tessaro::text
