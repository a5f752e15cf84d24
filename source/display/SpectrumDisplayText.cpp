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

juce::String formatFrequency (float hz)
{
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

juce::String largestCutHeadline (const float (&bandCutDb)[gouge::numBands])
{
    const auto best = largestCutBand (bandCutDb);

    if (bandCutDb[best] > headlineThresholdDb)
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
} // namespace SpectrumDisplayText
