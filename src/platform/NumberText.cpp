#include "platform/NumberText.hpp"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

bool StartsWith(std::string_view s, std::string_view prefix) {
    return !prefix.empty() && s.substr(0, prefix.size()) == prefix;
}

const char* CurrentDecimalPoint() {
    const std::lconv* lc = std::localeconv();
    return lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
}

// Appends printf's output with its decimal point (the current locale's, whatever bytes it has)
// replaced by `decimal`: in the digits, signs and exponent letter every other run is that point.
void AppendReplacingPoint(std::string& out, std::string_view printed, std::string_view decimal) {
    bool inPoint = false;
    for (char c : printed) {
        const bool plain = IsDigit(c) || c == '-' || c == '+' || c == 'E' || c == 'e';
        if (plain) {
            out += c;
            inPoint = false;
        } else if (!inPoint) {
            out += decimal;
            inPoint = true;
        }
    }
}

// The number in `s` rewritten in the C form ("-12.5e-3"), or nothing when `s` is not one number.
// `decimals` are the separators accepted between the whole and the fractional digits.
std::optional<std::string> Canonical(std::string_view s, std::initializer_list<std::string_view> decimals) {
    std::string plain;
    plain.reserve(s.size() + 2);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') plain += '-';
        ++i;
    }
    bool digits = false;
    while (i < s.size() && IsDigit(s[i])) {
        plain += s[i++];
        digits = true;
    }
    for (std::string_view decimal : decimals) {
        if (!StartsWith(s.substr(i), decimal)) continue;
        i += decimal.size();
        plain += '.';
        while (i < s.size() && IsDigit(s[i])) {
            plain += s[i++];
            digits = true;
        }
        break;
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
    return plain;
}

// strtof reads the current locale's decimal point: the C form is given that one.
std::optional<float> ToFloat(const std::string& plain) {
    std::string text;
    text.reserve(plain.size() + 4);
    const char* point = CurrentDecimalPoint();
    for (char c : plain) {
        if (c == '.')
            text += point;
        else
            text += c;
    }
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

Separators Separators::Current() {
    Separators s;
    s.decimal = CurrentDecimalPoint();
    return s;
}

void AppendFloat(std::string& out, float value, const Separators& separators) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0.f ? "-inf" : "inf";
        return;
    }
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return;
    AppendReplacingPoint(out, std::string_view(buffer, static_cast<size_t>(n)), separators.decimal);
}

void AppendInt(std::string& out, int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string FormatDecimal(double value, int decimals, const Separators& separators) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return "0";
    std::string_view printed(buffer, static_cast<size_t>(n));
    // Trailing zeros of the fraction go, and the point with them when nothing is left after it.
    if (decimals > 0 && std::isfinite(value)) {
        while (!printed.empty() && printed.back() == '0') printed.remove_suffix(1);
        while (!printed.empty() && !IsDigit(printed.back())) printed.remove_suffix(1);
    }
    std::string out;
    AppendReplacingPoint(out, printed, separators.decimal);
    return out;
}

std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0.0 ? "-inf" : "inf";
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return "?";
    std::string out;
    AppendReplacingPoint(out, std::string_view(buffer, static_cast<size_t>(n)), ".");
    return out;
}

std::optional<float> ParseStoredFloat(std::string_view text) {
    // Every decimal separator a locale has: the point, the comma and the Arabic one (U+066B), and
    // the current locale's in case it is yet another.
    const std::optional<std::string> plain =
        Canonical(Trim(text), {".", ",", "\xD9\xAB", std::string_view(CurrentDecimalPoint())});
    if (!plain) return std::nullopt;
    return ToFloat(*plain);
}

std::optional<float> ParsePlainFloat(std::string_view text) {
    const std::optional<std::string> plain = Canonical(text, {"."});
    if (!plain) return std::nullopt;
    return ToFloat(*plain);
}

std::optional<int> ParseInt(std::string_view text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    int value = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace tessaro::numbertext
