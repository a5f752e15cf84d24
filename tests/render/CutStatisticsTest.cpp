#include "report/CutStatistics.h"

#include <gtest/gtest.h>

namespace gouge::render
{
TEST (CutStatistics, WeighsEachBlockByItsSamplesAndFindsTheFirstLargestCut)
{
    // Band 4 cuts 2 dB for three full blocks, then 10 dB in a short last block of 100 samples;
    // band 7 reaches the same 10 dB earlier, in the second block: the largest cut starts there.
    CutStatistics statistics;
    const std::pair<float, float> cuts[] = {{2.0f, 0.0f}, {2.0f, 10.0f}, {2.0f, 0.5f}, {10.0f, 0.0f}};
    std::int64_t start = 0;
    for (size_t block = 0; block < std::size (cuts); ++block)
    {
        CutFrame frame;
        frame.cutDb[4] = cuts[block].first;
        frame.cutDb[7] = cuts[block].second;
        const int numSamples = block + 1 < std::size (cuts) ? 512 : 100;
        statistics.add (frame, start, numSamples);
        start += numSamples;
    }

    const double total = 3 * 512 + 100;
    EXPECT_NEAR (statistics.meanCutDb (4), (3 * 512 * 2.0 + 100 * 10.0) / total, 1.0e-5);
    EXPECT_FLOAT_EQ (statistics.largestCutDb (4), 10.0f);
    EXPECT_NEAR (statistics.shareOverClearCut (4), 1.0, 1.0e-6);
    EXPECT_NEAR (statistics.meanCutDb (7), (512 * 10.0 + 512 * 0.5) / total, 1.0e-5);
    EXPECT_NEAR (statistics.shareOverClearCut (7), 512 / total, 1.0e-6); // 0.5 dB does not count
    EXPECT_EQ (statistics.largestCutDb (0), 0.0f);
    EXPECT_EQ (statistics.largestCutStart(), 512);

    // The CSV: a header and one row per band, the band numbered from 1.
    juce::StringArray rows;
    rows.addLines (statistics.toCsv().trimEnd());
    ASSERT_EQ (rows.size(), gouge::numBands + 1);
    EXPECT_EQ (rows[0], "band,centre_hz,mean_cut_db,largest_cut_db,share_over_1db");
    EXPECT_EQ (rows[5], "5,58.4,2.489,10,1"); // (3 * 512 * 2 + 100 * 10) / 1636 = 2.489
}
} // namespace gouge::render
