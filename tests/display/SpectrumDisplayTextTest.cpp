#include "display/SpectrumDisplayText.h"

#include <gtest/gtest.h>

namespace
{
struct Cuts
{
    float db[gouge::numBands]{};
};

Cuts singleCut (int band, float cutDb)
{
    Cuts cuts;
    cuts.db[band] = cutDb;
    return cuts;
}
} // namespace

TEST (SpectrumDisplayText, FormatsFrequenciesInHzBelowOneKilohertzAndInKilohertzAbove)
{
    const std::pair<float, const char*> cases[] = {
        {25.0f, "25 Hz"},     {922.4f, "922 Hz"},   {99.5f, "100 Hz"},      {999.4f, "999 Hz"},
        {1000.0f, "1.0 kHz"}, {1120.0f, "1.1 kHz"}, {18000.0f, "18.0 kHz"}, {9960.0f, "10.0 kHz"},
    };

    for (const auto& [hz, expected] : cases)
        EXPECT_EQ (SpectrumDisplayText::formatFrequency (hz), expected) << hz;
}

TEST (SpectrumDisplayText, ScaleMarksAreWholeHertzOrWholeKilohertz)
{
    const std::pair<float, const char*> cases[] = {
        {50.0f, "50"}, {500.0f, "500"}, {999.9f, "999"}, {1000.0f, "1k"}, {2500.0f, "2k"}, {10000.0f, "10k"},
    };

    for (const auto& [hz, expected] : cases)
        EXPECT_EQ (SpectrumDisplayText::formatFrequency (hz, SpectrumDisplayText::FrequencyForm::scaleMark), expected)
            << hz;
}

TEST (SpectrumDisplayText, OneDecimalIsWrittenAsJuceWritesIt)
{
    // Halfway cases round as the binary value lies (0.25 is exact and goes to even, 0.35 lies above),
    // and every hundredth from -30 to 30 and every 0.37 dB up to 1000 come out as JUCE's stream writes them.
    const float halfway[] = {0.05f, 0.15f, 0.25f,   0.35f, 1.25f,  2.45f,   23.95f,    -0.05f,  -0.25f,
                             0.0f,  -0.0f, 1.0e-8f, 9.95f, 99.95f, 999.95f, 123456.7f, 3.4e38f, -3.4e38f};
    for (const auto value : halfway)
        EXPECT_EQ (SpectrumDisplayText::formatOneDecimal (value), juce::String (value, 1)) << value;

    for (int hundredth = -3000; hundredth <= 3000; ++hundredth)
    {
        const auto value = static_cast<float> (hundredth) * 0.01f;
        ASSERT_EQ (SpectrumDisplayText::formatOneDecimal (value), juce::String (value, 1)) << value;
    }

    for (float value = 0.0f; value < 1000.0f; value += 0.37f)
        ASSERT_EQ (SpectrumDisplayText::formatOneDecimal (value), juce::String (value, 1)) << value;
}

TEST (SpectrumDisplayText, FormatsTheEdgeBandsAndBandEighteen)
{
    EXPECT_EQ (SpectrumDisplayText::formatFrequency (gouge::bandCentreHz (0)), "25 Hz");
    EXPECT_EQ (SpectrumDisplayText::formatFrequency (gouge::bandCentreHz (18)), "1.1 kHz");
    EXPECT_EQ (SpectrumDisplayText::formatFrequency (gouge::bandCentreHz (31)), "18.0 kHz");
}

TEST (SpectrumDisplayText, HeadlineNamesTheLargestCutAboveTheThreshold)
{
    struct Case
    {
        Cuts cuts;
        const char* expected;
    };

    Cuts tie;
    tie.db[4] = 7.3f;
    tie.db[20] = 7.3f;
    tie.db[12] = 3.0f;

    Cuts negativeAndTiny;
    for (auto& cut : negativeAndTiny.db)
        cut = -2.0f;
    negativeAndTiny.db[9] = 0.04f;

    const Case cases[] = {
        {Cuts{}, "SIN RECORTE"},
        {singleCut (10, 0.05f), "SIN RECORTE"},
        {negativeAndTiny, "SIN RECORTE"},
        {singleCut (10, 0.06f), "RECORTE MAX -0.1 dB EN 209 Hz"},
        {singleCut (0, 3.0f), "RECORTE MAX -3.0 dB EN 25 Hz"},
        {singleCut (31, 24.0f), "RECORTE MAX -24.0 dB EN 18.0 kHz"},
        {singleCut (18, 6.54f), "RECORTE MAX -6.5 dB EN 1.1 kHz"},
        {tie, "RECORTE MAX -7.3 dB EN 58 Hz"},
    };

    for (const auto& [cuts, expected] : cases)
        EXPECT_EQ (SpectrumDisplayText::largestCutHeadline (cuts.db), expected);
}

TEST (SpectrumDisplayText, LargestCutTiesKeepTheLowerBand)
{
    Cuts cuts;
    cuts.db[7] = 5.0f;
    cuts.db[3] = 5.0f;
    cuts.db[30] = 5.0f;
    EXPECT_EQ (SpectrumDisplayText::largestCutBand (cuts.db), 3);

    EXPECT_EQ (SpectrumDisplayText::largestCutBand (Cuts{}.db), 0);
}

TEST (SpectrumDisplayText, HoverReadoutFloorsTheLevelAndKeepsSixSignificantDigits)
{
    const std::tuple<int, float, float, const char*> cases[] = {
        {0, 3.24f, -70.0f, "25 Hz   RECORTE -3.2 dB   SIDECHAIN -60 dB"},
        {0, 0.0f, -60.0f, "25 Hz   RECORTE -0.0 dB   SIDECHAIN -60 dB"},
        {31, 30.0f, 6.0f, "18.0 kHz   RECORTE -30.0 dB   SIDECHAIN 6 dB"},
        {18, 6.54f, -23.25f, "1.1 kHz   RECORTE -6.5 dB   SIDECHAIN -23.25 dB"},
        {10, 1.0f, -12.3456789f, "209 Hz   RECORTE -1.0 dB   SIDECHAIN -12.3457 dB"},
    };

    for (const auto& [band, cutDb, levelDb, expected] : cases)
        EXPECT_EQ (SpectrumDisplayText::hoverReadout (band, cutDb, levelDb), expected) << band;
}
