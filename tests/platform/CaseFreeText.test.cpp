// Case-free comparisons: only ASCII letters fold into each other.
#include "platform/CaseFreeText.hpp"

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

struct Case {
    const char* s;
    const char* prefix;
    bool startsWith;
};

TEST(CaseFreeText, StartsWithNoCase) {
    const Case cases[] = {
        {"HTTPS://host/a.png", "https://", true},
        {"https://host/a.png", "HTTPS://", true},
        {"HtTp://x", "http://", true},
        {"http://", "http://", true},  // the whole text
        {"anything", "", true},
        {"", "", true},
        {"http:/", "http://", false},  // shorter than the prefix
        {"", "h", false},
        {"ftp://host", "http://", false},
        {"xhttp://host", "http://", false},  // the prefix only at the start
        {"http;//host", "http://", false},   // punctuation does not fold ('[' and '{' neither)
        {"[", "{", false},
        {"@", "`", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::StartsWithNoCase(c.s, c.prefix), c.startsWith) << c.s << " / " << c.prefix;
}

TEST(CaseFreeText, EqualsNoCaseNeedsTheSameLength) {
    EXPECT_TRUE(text::EqualsNoCase("Ctrl", "ctrl"));
    EXPECT_TRUE(text::EqualsNoCase("SHIFT", "shift"));
    EXPECT_TRUE(text::EqualsNoCase("", ""));
    EXPECT_FALSE(text::EqualsNoCase("ctr", "ctrl"));
    EXPECT_FALSE(text::EqualsNoCase("ctrlx", "ctrl"));
    EXPECT_FALSE(text::EqualsNoCase("alt", "gui"));
    EXPECT_FALSE(text::EqualsNoCase("\xC4", "\xE4"));  // Latin-1 letters stay apart
}

}  // namespace
