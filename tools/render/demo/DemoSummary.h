#pragma once

#include "demo/DemoSignals.h"
#include "run/CutHistory.h"

namespace gouge::render
{
/** What the plug-in did to the demo's bass, in the figures the demo prints. */
struct DemoSummary
{
    static constexpr float lowBandsLimitHz = 150.0f; // the low bands: centres below this

    int numKicks = 0;
    double kickSoundingSeconds = 0.0;
    int numLowBands = 0;
    float lowBandsCutDb = 0.0f;       // average cut in the low bands while the kick sounds
    float upperBandsCutDb = 0.0f;     // average cut in the other bands while the kick sounds
    float bassDropWithKickDb = 0.0f;  // bass level lost below lowBandsLimitHz while the kick sounds
    float bassDropElsewhereDb = 0.0f; // the same loss while it does not

    /** The summary as printed, a few short lines. */
    juce::String describe() const;
};

/** Measures the demo from its bass before and after (first channel) and the
 * render's cut history. */
DemoSummary summariseDemo (const DemoSignals& demo, const juce::AudioBuffer<float>& bassIn,
                           const juce::AudioBuffer<float>& bassOut, const CutHistory& history);
} // namespace gouge::render
