/*
 * Converts floats and ints to text and back through the charconv functions and swaps the locale's
 * separators in and out around them. Writing formats into a stack buffer and appends to the
 * caller's string. Reading trims the text and either takes all of it or gives nullopt. Both float
 * directions get their separators from the caller, so a fraction reads back properly only with the
 * decimal separator it was written with.
 */
#include "engine/NumberText.hpp"

#include <charconv>
#include <clocale>
#include <cmath>

namespace tessaro::numbertext {

namespace {
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// An empty prefix never matches. ParseFloat relies on this: with no group separator its integer
// loop would otherwise advance by zero characters for ever.
bool StartsWith(std::string_view s, std::string_view prefix) {
    return !prefix.empty() && s.substr(0, prefix.size()) == prefix;
}
}  // namespace

Separators Separators::Current() {
    Separators s;
    if (const std::lconv* lc = std::localeconv()) {
        if (lc->decimal_point && *lc->decimal_point) s.decimal = lc->decimal_point;
        if (lc->thousands_sep) s.group = lc->thousands_sep;
    }
    // Were both the same, ParseFloat would skip the decimal mark as a group mark and read "1,5" as
    // 15.
    if (s.group == s.decimal) s.group.clear();
    return s;
}

void AppendFloat(std::string& out, float value, const Separators& separators) {
    char buffer[32];
    // Seven significant digits need at most 13 characters, as in "-1.234568e-05", so the buffer
    // cannot run out.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    for (const char* c = buffer; c != result.ptr; ++c) {
        if (*c == '.')
            out += separators.decimal;
        else if (*c == 'e')
            out += 'E';
        else
            out += *c;
    }
}

void AppendInt(std::string& out, int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::optional<float> ParseFloat(std::string_view text, const Separators& separators) {
    std::string_view s = Trim(text);
    // Rewritten in the C form for from_chars, which knows no locale.
    std::string plain;
    plain.reserve(s.size());
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') plain += '-';
        ++i;
    }
    // Shared by the integer and fraction parts, so ".5" and "5." pass while "." alone is refused.
    // A group separator counts only after a digit, but its spacing is not checked: with "," as the
    // group, "1,2,3" reads as 123.
    bool digits = false;
    while (i < s.size()) {
        if (IsDigit(s[i])) {
            plain += s[i++];
            digits = true;
        } else if (digits && StartsWith(s.substr(i), separators.group)) {
            i += separators.group.size();
        } else {
            break;
        }
    }
    if (StartsWith(s.substr(i), separators.decimal)) {
        i += separators.decimal.size();
        plain += '.';
        while (i < s.size() && IsDigit(s[i])) {
            plain += s[i++];
            digits = true;
        }
    }
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
        bool exponentDigits = false;
        while (i < s.size() && IsDigit(s[i])) {
            plain += s[i++];
            exponentDigits = true;
        }
        if (!exponentDigits) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    float value = 0.f;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> ParseInt(std::string_view text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // from_chars takes a minus but no plus, so the plus is dropped by hand. Without this check
        // "+-5" would then read as -5.
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    int value = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    // An early stop, as in "12a", and a value too large for int are both refused.
    if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace tessaro::numbertext
