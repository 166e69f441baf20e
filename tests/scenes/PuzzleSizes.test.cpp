// The sizes a catalogue picture is offered at, and how a chosen size is kept.
#include "scenes/PuzzleSizes.hpp"

#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "scenes/PlayComponents.hpp"
#include "scenes/SizeChooser.hpp"

using namespace tessaro;
using scenes::PuzzleSize;

namespace {

scenes::CatalogueEntry Entry(const char* name, int cols, int rows, float timeLimit = 0.f) {
    scenes::CatalogueEntry e;
    e.name = name;
    e.cols = cols;
    e.rows = rows;
    e.timeLimit = timeLimit;
    return e;
}

}  // namespace

TEST(PuzzleSizes, TheOwnCutComesFirstThenADozenUpToTheLargestTheShapeAllows) {
    struct Case {
        float aspect;
        PuzzleSize own;
        PuzzleSize smallest;
        PuzzleSize largest;
    };
    const Case cases[] = {
        {4.f / 3.f, {2, 2}, {4, 3}, {35, 35}},    // pieces a third wider than high at the top
        {4.f / 3.f, {35, 35}, {4, 3}, {34, 25}},  // the own cut is not offered twice
        {16.f / 9.f, {6, 4}, {5, 3}, {35, 27}},   // wide: the rows stop where pieces would stretch
        {9.f / 16.f, {4, 6}, {3, 5}, {27, 35}},  {1.f, {6, 6}, {3, 3}, {35, 35}},
        {0.f, {4, 4}, {4, 3}, {35, 35}},  // unknown: as 4:3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "aspect " << c.aspect << " own " << c.own.cols << "x" << c.own.rows);
        const std::vector<PuzzleSize> sizes = scenes::SizeChoices(c.aspect, c.own);
        ASSERT_GE(sizes.size(), 8u);
        EXPECT_EQ(sizes.front(), c.own);
        EXPECT_EQ(sizes[1], c.smallest);
        EXPECT_EQ(sizes.back(), c.largest);
        const float aspect = c.aspect > 0.f ? c.aspect : 4.f / 3.f;
        for (size_t i = 1; i < sizes.size(); ++i) {
            const PuzzleSize s = sizes[i];
            EXPECT_NE(s, c.own);
            EXPECT_TRUE(s.cols >= 2 && s.cols <= 35 && s.rows >= 2 && s.rows <= 35);
            if (i > 1) {
                EXPECT_GT(s.pieces(), sizes[i - 1].pieces()) << "fewest to most, no two alike";
            }
            // A piece is drawn at most 1.4 times wider than high, or higher than wide.
            const float stretch = aspect * static_cast<float>(s.rows) / static_cast<float>(s.cols);
            EXPECT_LE(std::max(stretch, 1.f / stretch), 1.4f) << s.cols << "x" << s.rows;
        }
    }
}

TEST(PuzzleSizes, TheOwnCutKeepsItsNamesAndOtherSizesHaveTheirOwn) {
    const auto e = Entry("mandala", 6, 6, 300.f);
    EXPECT_EQ(scenes::SizeSaveKey(e, {6, 6}), "Puzzle_mandala_6x6");
    EXPECT_EQ(scenes::SizeSaveKey(e, {14, 11}), "Puzzle_mandala_14x11");
    EXPECT_EQ(scenes::SizeRecordName(e, {6, 6}), "mandala");
    EXPECT_EQ(scenes::SizeRecordName(e, {14, 11}), "mandala_14x11");
    // The countdown grows with the pieces, in whole ten seconds, never under a minute.
    EXPECT_FLOAT_EQ(scenes::SizeTimeLimit(e, {6, 6}), 300.f);
    EXPECT_FLOAT_EQ(scenes::SizeTimeLimit(e, {14, 11}), 1280.f);  // 300 × 154 / 36 = 1283
    EXPECT_FLOAT_EQ(scenes::SizeTimeLimit(e, {4, 3}), 100.f);
    EXPECT_FLOAT_EQ(scenes::SizeTimeLimit(Entry("m", 6, 6, 30.f), {2, 2}), 60.f);
    EXPECT_FLOAT_EQ(scenes::SizeTimeLimit(Entry("free", 6, 6), {35, 35}), 0.f);
}

TEST(PuzzleSizes, AChosenSizeHoldsForItsPuzzleOnly) {
    test::HeadlessWorld hw;
    PrefStore& prefs = hw.world().prefs();
    const auto meadow = Entry("meadow", 2, 2), reef = Entry("reef", 10, 8);
    EXPECT_EQ(scenes::SelectedSize(prefs, meadow), (PuzzleSize{2, 2})) << "nothing chosen: the own cut";
    scenes::StoreSelectedSize(prefs, meadow, {14, 11});
    EXPECT_EQ(prefs.GetString(scenes::kSelectedSizeKey), "meadow:14x11");
    EXPECT_EQ(scenes::SelectedSize(prefs, meadow), (PuzzleSize{14, 11}));
    EXPECT_EQ(scenes::SelectedSize(prefs, reef), (PuzzleSize{10, 8}));
    // A stored text that is no size (edited, or from elsewhere) plays the own cut.
    for (const char* bad : {"meadow:", "meadow:14", "meadow:14x", "meadow:x11", "meadow:1x11", "meadow:36x2",
                            "meadow:14x11x2", "meadow:-4x3", "meadowx:4x3", "meadow:4x3 "}) {
        prefs.SetString(scenes::kSelectedSizeKey, bad);
        EXPECT_EQ(scenes::SelectedSize(prefs, meadow), (PuzzleSize{2, 2})) << bad;
    }
}

TEST(PuzzleSizes, ASavedGameShowsItsProgressAtItsOwnSizeOnly) {
    test::HeadlessWorld hw;
    PrefStore& prefs = hw.world().prefs();
    const auto e = Entry("harbour", 4, 3);
    prefs.SetString("Puzzle_harbour_8x6", "0|1|2|3|4|5|6|7|8|9|10|11|");
    prefs.SetString("Puzzle_harbour_8x6_Positions", "12/0/0/0/0|");
    const auto saved = scenes::SavedProgress(prefs, e, {8, 6});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->home, 12);
    EXPECT_EQ(saved->total, 48);
    EXPECT_EQ(saved->percent, 25);
    EXPECT_FALSE(scenes::SavedProgress(prefs, e, {4, 3}));
    EXPECT_FALSE(scenes::SavedProgress(prefs, e, {6, 8}));
}

// A card tells of the player's games at every size of its picture, the size last played first.
TEST(PuzzleSizes, ACardShowsTheGamesOfEverySizeTheSizeLastPlayedFirst) {
    test::HeadlessWorld hw;
    PrefStore& prefs = hw.world().prefs();
    const auto e = Entry("harbour", 4, 3);
    const std::vector<PuzzleSize> sizes = {{4, 3}, {8, 6}, {35, 27}};
    auto marks = [&] { return scenes::MakeCardMarks(prefs, e, sizes); };
    // A stored game of this size with its first `home` pieces home.
    auto saveGame = [&](PuzzleSize size, int home) {
        std::string homes;
        for (int i = 0; i < home; ++i) homes += std::to_string(i) + "|";
        prefs.SetString(scenes::SizeSaveKey(e, size), homes);
        prefs.SetString(scenes::SizeSaveKey(e, size) + "_Positions", "0/0/0/0/0|");
    };

    scenes::CardMarks m = marks();
    EXPECT_FALSE(m.progress || m.best || m.solved) << "an unplayed picture has no mark";

    // Only a large game under way: the card still says so, with that size.
    saveGame({35, 27}, 189);
    m = marks();
    ASSERT_TRUE(m.progress);
    EXPECT_EQ(m.progressSize, (PuzzleSize{35, 27}));
    EXPECT_EQ(m.progress->percent, 20);
    EXPECT_FALSE(m.best || m.solved);

    // Two under way: the own cut's, unless the other was played last.
    saveGame({4, 3}, 3);
    EXPECT_EQ(marks().progressSize, (PuzzleSize{4, 3}));
    EXPECT_EQ(marks().progress->percent, 25);
    scenes::StorePlayedSize(prefs, e, {35, 27});
    EXPECT_EQ(prefs.GetString(scenes::PlayedSizeKey(e)), "35x27");
    EXPECT_EQ(marks().progressSize, (PuzzleSize{35, 27}));
    // The size last played has no game under way (solved or new): the others still show.
    scenes::StorePlayedSize(prefs, e, {8, 6});
    EXPECT_EQ(marks().progressSize, (PuzzleSize{4, 3}));

    // Best times and the tick: a win at any size counts; the best time is that of the size last
    // played when it has one, else the own cut's, else the first size's that has one.
    prefs.SetFloat(scenes::PlayerRecords::BestTimeKey("harbour_35x27"), 900.f);
    prefs.SetInt(scenes::PlayerRecords::SolvedKey("harbour_35x27"), 1);
    m = marks();
    EXPECT_TRUE(m.solved);
    ASSERT_TRUE(m.best);
    EXPECT_FLOAT_EQ(*m.best, 900.f);
    EXPECT_EQ(m.bestSize, (PuzzleSize{35, 27}));
    prefs.SetFloat(scenes::PlayerRecords::BestTimeKey("harbour"), 20.f);
    EXPECT_FLOAT_EQ(*marks().best, 20.f);
    prefs.SetFloat(scenes::PlayerRecords::BestTimeKey("harbour_8x6"), 83.f);
    EXPECT_FLOAT_EQ(*marks().best, 83.f);
    EXPECT_EQ(marks().bestSize, (PuzzleSize{8, 6}));

    // A stored size that is no size is passed over.
    prefs.SetString(scenes::PlayedSizeKey(e), "8x");
    EXPECT_FALSE(scenes::PlayedSize(prefs, e));
    EXPECT_EQ(marks().bestSize, (PuzzleSize{4, 3}));
}
