// Numbers as text: the stored form under the C and a decimal-comma locale, and reading back what any
// locale wrote.
#include "platform/NumberText.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

using namespace tessaro;

namespace {

// Switches the number locale for one scope. The destructor puts the old one back, also when
// GTEST_SKIP returns early from the test. An unknown locale makes setlocale return null and change
// nothing, which ok() reports.
class NumericLocale {
  public:
    explicit NumericLocale(const char* name) : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    bool ok() const { return ok_; }

  private:
    std::string previous_;
    bool ok_ = false;
};

std::string Stored(float v, const char* decimal) {
    std::string out;
    numbertext::AppendFloat(out, v, {decimal});
    return out;
}

}  // namespace

TEST(NumberText, WritesTheGeneralFormWithSevenDigitsInEitherLocale) {
    for (const char* name : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(name);
        NumericLocale locale(name);
        if (!locale.ok()) GTEST_SKIP() << name << " is not installed (scripts/install-deps.sh)";
        EXPECT_EQ(Stored(3.f, "."), "3");
        EXPECT_EQ(Stored(-0.008f, "."), "-0.008");
        // Seven significant digits turn 1.23456789 into 1.234568, and the separator is the one
        // passed in, whatever the locale says.
        EXPECT_EQ(Stored(1.23456789f, ","), "1,234568");
        EXPECT_EQ(Stored(0.00001f, "."), "1E-05");
        EXPECT_EQ(Stored(3.4e38f, "."), "3.4E+38");
        EXPECT_EQ(Stored(1234567.f, "."), "1234567");
        // Eight whole digits are more than seven can hold, so the exponent form is used. The
        // separator is two bytes long here, so it has to be handled as a string. The expected
        // literal is split because a hex escape would swallow the digits after it.
        EXPECT_EQ(Stored(12345678.f, "\xD9\xAB"),
                  "1\xD9\xAB"
                  "234568E+07");
        // FormatDecimal treats 2 as a maximum and drops trailing zeros, so 50.00 becomes 50;
        // FormatFixed keeps them.
        EXPECT_EQ(numbertext::FormatDecimal(12.5, 2, {","}), "12,5");
        EXPECT_EQ(numbertext::FormatDecimal(50.0, 2, {"."}), "50");
        EXPECT_EQ(numbertext::FormatDecimal(45.67, 2, {"."}), "45.67");
        EXPECT_EQ(numbertext::FormatFixed(12.5, 2), "12.50");
        // Rounding -0.04 to one place leaves zero, but the sign stays.
        EXPECT_EQ(numbertext::FormatFixed(-0.04, 1), "-0.0");
        EXPECT_EQ(numbertext::FormatFixed(7.0, 0), "7");
    }
}

TEST(NumberText, ReadsWhatAnyLocaleStoredAndNothingElse) {
    // The stored reader takes any one of three separators and spaces around the number; the plain
    // reader takes a point only. Both refuse text with two separators, since 1.234,5 would need a
    // guess about grouping, and 1E+39, which is above the largest float.
    const struct {
        const char* text;
        std::optional<float> stored;
        std::optional<float> plain;
    } cases[] = {
        {"10.87458", 10.87458f, 10.87458f},
        {"10,87458", 10.87458f, std::nullopt},
        {"10\xD9\xAB"
         "5",
         10.5f, std::nullopt},
        {" -3,25 ", -3.25f, std::nullopt},
        {"+2", 2.f, 2.f},
        {"1E-05", 0.00001f, 0.00001f},
        {"3.4E+38", 3.4e38f, 3.4e38f},
        {"1.234,5", std::nullopt, std::nullopt},
        {"1,234.5", std::nullopt, std::nullopt},
        {"1 234", std::nullopt, std::nullopt},
        {"1E+39", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
    };
    for (const char* name : {"C", "de_DE.UTF-8"}) {
        NumericLocale locale(name);
        if (!locale.ok()) GTEST_SKIP() << name << " is not installed (scripts/install-deps.sh)";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " under " + name);
            EXPECT_EQ(numbertext::ParseStoredFloat(c.text), c.stored);
            EXPECT_EQ(numbertext::ParsePlainFloat(c.text), c.plain);
        }
    }
}
