#include "display/SpectrumDisplayText.h"

#include <cmath>

namespace SpectrumDisplayText
{
namespace
{
// Cuts at or below this are too small to name in the headline.
constexpr float headlineThresholdDb = 0.05f;
constexpr float levelFloorDb = -60.0f;
} // namespace

juce::String formatFrequency (float hz)
{
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, 1) + " kHz";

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
        return "RECORTE MAX -" + juce::String (bandCutDb[best], 1) + " dB EN " +
               formatFrequency (gouge::bandCentreHz (best));

    return "SIN RECORTE";
}

juce::String hoverReadout (int band, float cutDb, float levelDb)
{
    // The level goes through the default conversion: six significant digits, no trailing zeros.
    return formatFrequency (gouge::bandCentreHz (band)) + "   RECORTE -" + juce::String (cutDb, 1) +
           " dB   SIDECHAIN " + juce::String (juce::jmax (levelFloorDb, levelDb)) + " dB";
}
} // namespace SpectrumDisplayText
