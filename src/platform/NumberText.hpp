#pragma once
// Numbers as text, one set of rules for the whole program.
//
// Stored numbers (the puzzle's saved positions) are written in the separators of the user's current
// locale (the C library's LC_NUMERIC, which the program takes from the environment at start-up):
// the general format with at most 7 significant digits and no trailing zeros ("3", "-0.008",
// "1.234568", "1E-05"), never with group separators. Reading takes back what that writes under any
// locale, whatever the locale is now: a decimal point, comma or Arabic decimal separator.
//
// Numbers a developer types (command-line options, event scripts) are read in the C form only, so
// a decimal-comma locale does not change what they mean.
//
// Floats are converted by the C library (snprintf, strtof), not by std::to_chars/from_chars,
// which some standard libraries lack for floating point.
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::numbertext {

struct Separators {
    std::string decimal = ".";
    static Separators Current();  // the current locale's
};

// The stored form of `value` ("nan", "inf" or "-inf" when not finite).
void AppendFloat(std::string& out, float value, const Separators& separators);
void AppendInt(std::string& out, int value);
// `value` with at most `decimals` digits after the separator and no trailing zeros ("12.5", "50").
std::string FormatDecimal(double value, int decimals, const Separators& separators);
// `value` with exactly `decimals` digits after a point, whatever the locale ("10.00", "9.5"): for
// lines that scripts read. "nan", "inf" or "-inf" when not finite.
std::string FormatFixed(double value, int decimals);

// Stored text: surrounding white space, a sign, digits with one decimal separator of any locale,
// an exponent. Nothing else: no group separators, no values beyond the float range, nothing that
// is not finite.
std::optional<float> ParseStoredFloat(std::string_view text);
// Typed text in the C form: a sign, digits with a decimal point, an exponent; finite values only.
std::optional<float> ParsePlainFloat(std::string_view text);
// A decimal integer with optional surrounding white space and sign, within the range of an int.
std::optional<int> ParseInt(std::string_view text);

}  // namespace tessaro::numbertext
