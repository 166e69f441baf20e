/*
 * Feeds made-up frame times, draw calls and texture uploads into the statistics and compares
 * percentiles, averages and the summary line with values worked out by hand. One test covers the
 * arithmetic, starting from the empty state where results are 0; the other builds the summary
 * while the process locale writes decimal commas.
 */
#include "platform/FrameStats.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace tessaro;

TEST(FrameStats, PercentilesAreNearestRankOverTheFramesDrawn) {
    FrameStats stats;
    EXPECT_EQ(stats.PercentileSeconds(50.0), 0.0);
    EXPECT_EQ(stats.MeanDrawCalls(), 0.0);
    // 20 frames of 1..20 ms, given out of order; one slow frame with many draws.
    for (int i = 20; i >= 1; --i) stats.AddFrame(i / 1000.0, i == 20 ? 30 : 10, i % 2);
    EXPECT_EQ(stats.framesDrawn(), 20);
    EXPECT_DOUBLE_EQ(stats.PercentileSeconds(50.0), 0.010);
    EXPECT_DOUBLE_EQ(stats.PercentileSeconds(95.0), 0.019);
    EXPECT_DOUBLE_EQ(stats.PercentileSeconds(100.0), 0.020);
    EXPECT_DOUBLE_EQ(stats.PercentileSeconds(0.0), 0.001);
    // 19 frames of 10 draw calls and one of 30 make 220, and 220 / 20 is 11.
    EXPECT_DOUBLE_EQ(stats.MeanDrawCalls(), 11.0);
    EXPECT_EQ(stats.MaxDrawCalls(), 30);
    EXPECT_EQ(stats.textureUploads(), 10);
    EXPECT_EQ(
        stats.Summary(),
        "Frame stats: 20 frames drawn, median 10.00 ms, 95th percentile 19.00 ms, 11.0 draw calls a frame "
        "(at most 30), 10 texture uploads");
}

TEST(FrameStats, SummaryKeepsThePointUnderADecimalCommaLocale) {
    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no decimal-comma locale installed";
    FrameStats stats;
    stats.AddFrame(0.0125, 3, 0);
    const std::string line = stats.Summary();
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_NE(line.find("median 12.50 ms"), std::string::npos) << line;
    EXPECT_NE(line.find("3.0 draw calls"), std::string::npos) << line;
}
