#pragma once
// Numbers stored as text in the separators of the user's current locale (the C library's
// LC_NUMERIC, which the application takes from the environment at start-up).
//
// Floats are written in the general format with at most 7 significant digits and no trailing
// zeros ("3", "-0.008", "1.234568", "1E-05"). Reading accepts surrounding white space, a leading
// sign, group separators in the integer part, the decimal separator and an exponent, and refuses
// anything else, values outside the float range and non-finite values.
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::numbertext {

struct Separators {
    std::string decimal = ".";
    std::string group;  // empty: none
    static Separators Current();
};

void AppendFloat(std::string& out, float value, const Separators& separators);
void AppendInt(std::string& out, int value);

std::optional<float> ParseFloat(std::string_view text, const Separators& separators);
std::optional<int> ParseInt(std::string_view text);

}  // namespace tessaro::numbertext
