#include "display/SpectrumDisplayText.h"

#include "engine/dsp/DspConstants.h"

#include <cmath>

namespace SpectrumDisplayText
{
namespace
{
// Cuts at or below this are too small to name in the headline.
constexpr float headlineThresholdDb = 0.05f;
constexpr float levelFloorDb = gouge::levelFloorDb;
} // namespace

juce::String formatOneDecimal (float value)
{
    // JUCE writes it through a stream in the classic locale, whatever locale the host set.
    return juce::String (value, 1);
}

juce::String formatFrequency (float hz, FrequencyForm form)
{
    if (form == FrequencyForm::scaleMark)
    {
        const auto wholeHz = static_cast<int> (hz);
        return wholeHz >= 1000 ? juce::String (wholeHz / 1000) + "k" : juce::String (wholeHz);
    }

    if (hz >= 1000.0f)
        return formatOneDecimal (hz / 1000.0f) + " kHz";

    return juce::String (std::lround (hz)) + " Hz";
}

int largestCutBand (const float (&bandCutDb)[gouge::numBands])
{
    int best = 0;

    for (int band = 1; band < gouge::numBands; ++band)
        if (bandCutDb[band] > bandCutDb[best])
            best = band;

    return best;
}

namespace
{
bool hasCutToName (const float (&bandCutDb)[gouge::numBands])
{
    return bandCutDb[largestCutBand (bandCutDb)] > headlineThresholdDb;
}
} // namespace

juce::String largestCutHeadline (const float (&bandCutDb)[gouge::numBands])
{
    const auto best = largestCutBand (bandCutDb);

    if (hasCutToName (bandCutDb))
        return "RECORTE MAX -" + formatOneDecimal (bandCutDb[best]) + " dB EN " +
               formatFrequency (gouge::bandCentreHz (best));

    return "SIN RECORTE";
}

juce::String hoverReadout (int band, float cutDb, float levelDb)
{
    // The level goes through the default conversion: six significant digits, no trailing zeros.
    return formatFrequency (gouge::bandCentreHz (band)) + "   RECORTE -" + formatOneDecimal (cutDb) +
           " dB   SIDECHAIN " + juce::String (juce::jmax (levelFloorDb, levelDb)) + " dB";
}

juce::String spokenSummary (const float (&bandCutDb)[gouge::numBands], const float (&bandLevelDb)[gouge::numBands],
                            bool sidechainActive, int cursorBand)
{
    const juce::String prefix = "Spectrum: ";

    if (cursorBand >= 0 && cursorBand < gouge::numBands)
        return prefix + formatFrequency (gouge::bandCentreHz (cursorBand)) + ", cut " +
               formatOneDecimal (bandCutDb[cursorBand]) + " dB, sidechain " +
               formatOneDecimal (juce::jmax (levelFloorDb, bandLevelDb[cursorBand])) + " dB";

    if (! sidechainActive)
        return prefix + "no sidechain";

    if (! hasCutToName (bandCutDb))
        return prefix + "no cut";

    const auto best = largestCutBand (bandCutDb);
    return prefix + "largest cut " + formatOneDecimal (bandCutDb[best]) + " dB at " +
           formatFrequency (gouge::bandCentreHz (best));
}
} // namespace SpectrumDisplayText
