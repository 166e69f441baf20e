// The progress figures a player sees, and the count read back from a stored home list.
#include "engine/ProgressFigures.hpp"

#include <gtest/gtest.h>

using namespace tessaro;

// Checks the progress display and the count read from a stored home list, each against a table of
// inputs and results. The home count is held between 0 and the total, and percentage and text
// follow it, so 7 of 5 reads as 5 / 5. Rounding down keeps 1224 of 1225 at 99, and a total of 0
// gives 0 percent.
TEST(ProgressFigures, PercentIsRoundedDownAndFullOnlyWhenEveryPieceIsHome) {
    struct Case {
        int home, total;
        int wantHome, wantPercent;
        const char* text;
    };
    for (const Case& c :
         {Case{12, 48, 12, 25, "12 / 48 \xC2\xB7 25 %"}, Case{0, 4, 0, 0, "0 / 4 \xC2\xB7 0 %"},
          Case{1224, 1225, 1224, 99, "1224 / 1225 \xC2\xB7 99 %"}, Case{9, 9, 9, 100, "9 / 9 \xC2\xB7 100 %"},
          Case{0, 0, 0, 0, "0 / 0 \xC2\xB7 0 %"}, Case{7, 5, 5, 100, "5 / 5 \xC2\xB7 100 %"},
          Case{-3, 5, 0, 0, "0 / 5 \xC2\xB7 0 %"}}) {
        SCOPED_TRACE(std::to_string(c.home) + " of " + std::to_string(c.total));
        const ProgressFigures f = MakeProgressFigures(c.home, c.total);
        EXPECT_EQ(f.home, c.wantHome);
        EXPECT_EQ(f.percent, c.wantPercent);
        EXPECT_EQ(f.Text(), c.text);
    }
}

// An entry needs a closing bar and an id from 0 up to the total: "1|2" gives 1, and "0|9|-1|2|"
// with five pieces gives 2.
TEST(ProgressFigures, AStoredHomeListCountsOnlyPiecesLoadingWouldPlace) {
    struct Case {
        const char* list;
        int total, want;
    };
    for (const Case& c : {Case{"0|3|4|", 5, 3}, Case{"", 5, 0}, Case{"0|0|1|", 5, 2},  // listed twice
                          Case{"0|9|-1|2|", 5, 2},                                     // no such piece
                          Case{"x|1|", 5, 1}, Case{"1|2", 5, 1},                       // cut off
                          Case{"0|1|", 0, 0}}) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(CountStoredHomePieces(c.list, c.total), c.want);
    }
}
