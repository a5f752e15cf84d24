#pragma once

#include "engine/ParameterIds.h"
#include "engine/VornikGougeProcessor.h"
#include "support/ProcessorParameters.h"

#include <cmath>

namespace gouge::test
{
/** Enables the stereo sidechain bus. */
inline void enableSidechain (VornikGougeProcessor& processor, bool enabled = true)
{
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (1) = enabled ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    processor.setBusesLayout (layout);
}

/** Fills every channel with a sine (main and sidechain alike). */
inline void fillSine (juce::AudioBuffer<float>& buffer, double frequencyHz, double sampleRate, float amplitude,
                      int startSample = 0)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            buffer.setSample (channel, n,
                              amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * frequencyHz *
                                                           (startSample + n) / sampleRate));
}
} // namespace gouge::test
