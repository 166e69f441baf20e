#include "platform/ui/TextLayout.hpp"

#include <gtest/gtest.h>

#include "platform/ui/BuiltinFontRenderer.hpp"

namespace tessaro {
namespace {

// The built-in font at pixel size 10 advances 6 pixels per character and is 10 pixels tall.
class TextLayoutTest : public ::testing::Test {
  protected:
    BuiltinFontRenderer fonts;
    TextStyle style{10, false};
    TextLayoutResult Lay(std::string_view text, float width, float height = 0.f, bool wrap = true,
                         bool truncate = true) {
        return LayoutText(fonts, text, style, {width, height, wrap, truncate});
    }
};

TEST_F(TextLayoutTest, WrapsAtWordsAndBreaksWordsWiderThanTheBox) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hello world", 0.f, {"hello world"}},   // no width: one line
        {"hello world", 66.f, {"hello world"}},  // exactly 11 characters
        {"hello world", 60.f, {"hello", "world"}},
        {"one\ntwo three", 60.f, {"one", "two three"}},  // 9 characters fit in 10
        {"a\n\nb", 60.f, {"a", "", "b"}},                // empty lines stay
        {"abcdefghijkl", 30.f, {"abcde", "fghij", "kl"}},
        {"ab abcdefghijkl", 30.f, {"ab", "abcde", "fghij", "kl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayoutResult r = Lay(c.text, c.width);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_FALSE(r.truncated);
        if (c.width > 0.f) {
            EXPECT_LE(r.width, c.width);
        }
    }
}

TEST_F(TextLayoutTest, CutsLinesBeyondTheHeightWithAnEllipsisThatFits) {
    // Three lines of room (30 px), five lines of text.
    TextLayoutResult r = Lay("aaaa bbbb cccc dddd eeee", 30.f, 30.f);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.lines[0], "aaaa");
    EXPECT_EQ(r.lines[2], "cccc\xE2\x80\xA6");  // 5 characters: still 30 px
    EXPECT_LE(r.width, 30.f);
    EXPECT_LE(r.height(), 30.f);

    // A full last line gives up characters for the ellipsis.
    r = Lay("aaaaa bbbbb", 30.f, 10.f);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"aaaa\xE2\x80\xA6"}));

    // A box lower than one line still shows one line.
    r = Lay("short", 60.f, 4.f);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"short"}));
}

TEST_F(TextLayoutTest, NeverSplitsAMultiByteCharacter) {
    // "ééééé" is 5 characters of 2 bytes each; 3 fit in 18 px.
    TextLayoutResult r = Lay("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 18.f);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(Utf8Length(r.lines[0]), 3u);
    EXPECT_EQ(r.lines[1], "\xC3\xA9\xC3\xA9");
    // Broken bytes count as single characters instead of swallowing their neighbours.
    EXPECT_EQ(Utf8Length("a\xC3z"), 3u);
}

}  // namespace
}  // namespace tessaro
