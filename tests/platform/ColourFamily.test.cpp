// The colour families a player sorts pieces by.
#include "platform/ColourFamily.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessaro {
namespace {

TEST(ColourFamily, ColoursFallIntoTheFamilyAPlayerWouldName) {
    struct Case {
        Color32 c;
        ColourFamily expected;
    };
    // Hue alone does not settle the family: the brown and the orange sample have hues of about 26
    // and 31 degrees and differ mainly in brightness. The white, grey and black samples are
    // slightly tinted, and that faint hue must not name them.
    const Case cases[] = {
        {{220, 20, 30, 255}, ColourFamily::Red},     {{250, 140, 20, 255}, ColourFamily::Orange},
        {{240, 220, 40, 255}, ColourFamily::Yellow}, {{40, 160, 50, 255}, ColourFamily::Green},
        {{20, 170, 180, 255}, ColourFamily::Teal},   {{30, 60, 220, 255}, ColourFamily::Blue},
        {{130, 50, 200, 255}, ColourFamily::Purple}, {{240, 100, 180, 255}, ColourFamily::Pink},
        {{120, 75, 40, 255}, ColourFamily::Brown},   {{250, 250, 245, 255}, ColourFamily::White},
        {{128, 128, 130, 255}, ColourFamily::Grey},  {{15, 15, 20, 255}, ColourFamily::Black},
        {{35, 10, 10, 255}, ColourFamily::Black},   // too dark to tell
        {{235, 120, 120, 255}, ColourFamily::Red},  // light red stays red
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourFamilyOf(c.c), c.expected) << int(c.c.r) << "," << int(c.c.g) << "," << int(c.c.b)
                                                   << " is " << ColourFamilyName(ColourFamilyOf(c.c));
}

TEST(ColourFamily, TheMainFamilyIsTheMostCommonAmongOpaquePixels) {
    const Color32 blue{30, 60, 220, 255}, red{220, 20, 30, 255}, clearRed{220, 20, 30, 0};
    // Blue leads opaque red by 5 to 4. If alpha were ignored, red would win with 13, so the result
    // depends on leaving out the clear pixels.
    std::vector<Color32> pixels(5, blue);
    pixels.insert(pixels.end(), 4, red);
    pixels.insert(pixels.end(), 9, clearRed);  // transparent: outside the piece
    EXPECT_EQ(MainColourFamily(pixels), ColourFamily::Blue);
    // With no opaque pixel there is nothing to count, and the answer is Unknown, not the hidden
    // red.
    EXPECT_EQ(MainColourFamily(std::vector<Color32>(3, clearRed)), ColourFamily::Unknown);
}

}  // namespace
}  // namespace tessaro
