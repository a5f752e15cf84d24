/*
 * Turns a finished demo render into the few figures printed at the end. The cut history gives the
 * average cut per band group while a kick sounds, and the bass before and after gives the level
 * lost below the low-band limit. Both halves ask DemoSignals::kickSoundsAt, so they share one
 * definition of when the kick is heard. describe() then formats the filled-in summary.
 */
#include "demo/DemoSummary.h"

#include <cmath>

namespace gouge::render
{
namespace
{
/** The signal below the low-band limit: two second-order low-pass stages. */
std::vector<float> lowPart (const juce::AudioBuffer<float>& signal)
{
    // Works on a copy of the first channel, as the filter overwrites its data.
    std::vector<float> low (signal.getReadPointer (0), signal.getReadPointer (0) + signal.getNumSamples());
    const auto coefficients =
        juce::IIRCoefficients::makeLowPass (DemoSignals::sampleRate, DemoSummary::lowBandsLimitHz);

    for (int stage = 0; stage < 2; ++stage)
    {
        // A new filter per stage starts with cleared state; the two in series fall at 24 dB per
        // octave above the limit.
        juce::IIRFilter filter;
        filter.setCoefficients (coefficients);
        filter.processSamples (low.data(), (int)low.size());
    }

    return low;
}

// Positive means loss: energy 4 in and 1 out gives about 6 dB. Silent input counts as no drop, and
// the floor on energyOut keeps a silent output from dividing by zero.
float dropDb (double energyIn, double energyOut)
{
    if (energyIn <= 0.0)
        return 0.0f;

    return (float)(10.0 * std::log10 (energyIn / juce::jmax (energyOut, 1.0e-30)));
}

juce::String dB (float value) { return juce::String (value, 1) + " dB"; }
} // namespace

DemoSummary summariseDemo (const DemoSignals& demo, const juce::AudioBuffer<float>& bassIn,
                           const juce::AudioBuffer<float>& bassOut, const CutHistory& history)
{
    DemoSummary summary;
    summary.numKicks = (int)demo.kickOnsets.size();

    // Counts bands from the bottom up to the first centre at or above the limit, so this count is
    // also the index of the first upper band.
    while (summary.numLowBands < gouge::numBands &&
           gouge::bandCentreHz (summary.numLowBands) < DemoSummary::lowBandsLimitHz)
        ++summary.numLowBands;

    const int samplesPerFrame = juce::roundToInt (history.frameSeconds * DemoSignals::sampleRate);
    double lowCutSum = 0.0;
    double upperCutSum = 0.0;
    int kickFrames = 0;

    for (size_t frame = 0; frame < history.frames.size(); ++frame)
    {
        // A frame is judged by its middle sample: with 480 samples per frame, frame 3 is tested at
        // 1680.
        const int middle = (int)frame * samplesPerFrame + samplesPerFrame / 2;
        if (! demo.kickSoundsAt (middle))
            continue;

        const auto& cuts = history.frames[frame].cutDb;
        for (int band = 0; band < gouge::numBands; ++band)
            (band < summary.numLowBands ? lowCutSum : upperCutSum) += cuts[(size_t)band];

        ++kickFrames;
    }

    if (kickFrames > 0)
    {
        // The sum runs over frames and bands, so both divide it: 36 dB over 2 frames and 3 bands
        // averages 6 dB.
        summary.lowBandsCutDb = (float)(lowCutSum / (kickFrames * summary.numLowBands));
        summary.upperBandsCutDb = (float)(upperCutSum / (kickFrames * (gouge::numBands - summary.numLowBands)));
    }

    const auto lowIn = lowPart (bassIn);
    const auto lowOut = lowPart (bassOut);
    double inWithKick = 0.0, outWithKick = 0.0, inElsewhere = 0.0, outElsewhere = 0.0;
    int kickSamples = 0;

    for (size_t i = 0; i < lowIn.size() && i < lowOut.size(); ++i)
    {
        // Energies are summed unnormalised, since input and output cover the same samples and only
        // their ratio is used.
        const double energyIn = (double)lowIn[i] * lowIn[i];
        const double energyOut = (double)lowOut[i] * lowOut[i];

        if (demo.kickSoundsAt ((int)i))
        {
            inWithKick += energyIn;
            outWithKick += energyOut;
            ++kickSamples;
        }
        else
        {
            inElsewhere += energyIn;
            outElsewhere += energyOut;
        }
    }

    summary.kickSoundingSeconds = kickSamples / DemoSignals::sampleRate;
    summary.bassDropWithKickDb = dropDb (inWithKick, outWithKick);
    summary.bassDropElsewhereDb = dropDb (inElsewhere, outElsewhere);
    return summary;
}

juce::String DemoSummary::describe() const
{
    const auto lowTop = juce::roundToInt (gouge::bandCentreHz (numLowBands - 1));
    return "While the kick sounds (" + juce::String (numKicks) + " hits, " + juce::String (kickSoundingSeconds, 1) +
           " s of " + juce::String (juce::roundToInt (DemoSignals::lengthSeconds)) + " s):\n" +
           "  average cut in the low bands (25-" + juce::String (lowTop) + " Hz): " + dB (lowBandsCutDb) +
           "; in the bands above: " + dB (upperBandsCutDb) + "\n" + "Bass below " +
           juce::String (juce::roundToInt (lowBandsLimitHz)) + " Hz, output against input:\n" + "  drops " +
           dB (bassDropWithKickDb) + " while the kick sounds, " + dB (bassDropElsewhereDb) + " elsewhere\n";
}
} // namespace gouge::render
