#pragma once
// Comparisons of text that ignore the case of ASCII letters, for the fixed words of protocols and
// scripts ("HTTP://", "Ctrl"). Only A-Z and a-z fold into each other, whatever the locale: the
// C library's tolower would also fold other bytes in a single-byte locale, and in a Turkish one
// would turn 'I' into a dotless i that no ASCII word holds.
#include <string_view>

namespace tessaro::text {

// 'A'..'Z' as 'a'..'z'; every other byte as it is.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `s` begins with `prefix`, case apart (an empty prefix begins every text).
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
// Whether `a` and `b` hold the same text, case apart.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace tessaro::text
