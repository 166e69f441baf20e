#pragma once
// The figures a player sees of a puzzle's progress: the pieces home of all and a percentage, on
// the play screen and, read back from a saved game, on the selection cards.
#include <string>
#include <string_view>

namespace tessaro {

struct ProgressFigures {
    int home = 0;
    int total = 0;
    int percent = 0;  // rounded down: 100 only once every piece is home

    // "12 / 48 · 25 %"
    std::string Text() const;
};

// The figures for `home` of `total` pieces; `home` is held within 0 and `total`.
ProgressFigures MakeProgressFigures(int home, int total);

// The number of distinct pieces below `total` that a stored home list ("0|3|4|") names; parts that
// are not piece numbers are not counted, as loading the game skips them.
int CountStoredHomePieces(std::string_view homeList, int total);

}  // namespace tessaro
