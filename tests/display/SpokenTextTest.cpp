// The texts a screen reader reads for the live views: the display's summary and the output meter's
// peak over the last second.

#include "display/RecentPeak.h"
#include "display/SpectrumDisplayText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct Bands
{
    float cutDb[gouge::numBands]{};
    float levelDb[gouge::numBands]{};
};

struct SummaryCase
{
    const char* what;
    std::vector<std::pair<int, float>> cuts; // band, cut in dB
    float levelDb;                           // every band's sidechain level
    bool sidechainActive;
    int cursorBand;
    const char* expected;
};
} // namespace

TEST (SpokenSummary, ReadsTheHeadlinesMeaningOrTheBandUnderTheCursor)
{
    const SummaryCase cases[] = {
        {"no sidechain wins over a cut", {{18, 6.34f}}, -20.0f, false, -1, "Spectrum: no sidechain"},
        {"nothing cut", {}, -20.0f, true, -1, "Spectrum: no cut"},
        {"0.05 dB is too small to name", {{5, 0.05f}}, -20.0f, true, -1, "Spectrum: no cut"},
        {"just above it is named", {{5, 0.06f}}, -20.0f, true, -1, "Spectrum: largest cut 0.1 dB at 72 Hz"},
        {"band 18 in kHz", {{18, 6.34f}, {3, 2.0f}}, -20.0f, true, -1, "Spectrum: largest cut 6.3 dB at 1.1 kHz"},
        {"a tie names the lower band",
         {{20, 4.0f}, {9, 4.0f}},
         -20.0f,
         true,
         -1,
         "Spectrum: largest cut 4.0 dB at 169 Hz"},
        {"the top band", {{31, 24.0f}}, -20.0f, true, -1, "Spectrum: largest cut 24.0 dB at 18.0 kHz"},
        {"the cursor's band, level floored at -60",
         {{0, 3.24f}, {18, 9.0f}},
         -70.0f,
         true,
         0,
         "Spectrum: 25 Hz, cut 3.2 dB, sidechain -60.0 dB"},
        {"the cursor reads without a sidechain too",
         {},
         -23.26f,
         false,
         31,
         "Spectrum: 18.0 kHz, cut 0.0 dB, sidechain -23.3 dB"},
    };

    for (const auto& c : cases)
    {
        Bands bands;
        std::fill (std::begin (bands.levelDb), std::end (bands.levelDb), c.levelDb);
        for (const auto& [band, cut] : c.cuts)
            bands.cutDb[band] = cut;

        EXPECT_EQ (SpectrumDisplayText::spokenSummary (bands.cutDb, bands.levelDb, c.sidechainActive, c.cursorBand),
                   c.expected)
            << c.what;
    }
}

TEST (RecentPeak, HoldsTheHighestLevelOfTheLastSecondAtAnyRate)
{
    RecentPeak peak;
    float highest = 0.0f;
    EXPECT_FALSE (peak.highest (5000, highest)) << "nothing shown yet";

    // A refresh every 33 ms, with one loud level among quiet ones.
    for (std::uint32_t t = 10000; t < 11000; t += 33)
        peak.add (t == 10363 ? -6.0f : -30.0f, t);

    ASSERT_TRUE (peak.highest (11000, highest));
    EXPECT_EQ (highest, -6.0f);

    // Still held 900 ms later, gone a second after its slice.
    ASSERT_TRUE (peak.highest (11299, highest));
    EXPECT_EQ (highest, -6.0f);
    ASSERT_TRUE (peak.highest (11400, highest));
    EXPECT_EQ (highest, -30.0f);

    // Many levels in one slice keep its highest; a long pause forgets everything.
    for (int i = 0; i < 500; ++i)
        peak.add (i == 250 ? -1.0f : -40.0f, 20000 + (std::uint32_t)i / 10);
    ASSERT_TRUE (peak.highest (20050, highest));
    EXPECT_EQ (highest, -1.0f);
    EXPECT_FALSE (peak.highest (40000, highest));
}
