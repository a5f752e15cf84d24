#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

namespace gouge::stress
{
/** +40 dBFS: no output sample may exceed this while every input stays within +-1. */
inline constexpr float maxOutputForUnitInput = 100.0f;

/** Empty when the first numChannels channels hold only finite, non-subnormal samples within
    +-limit; otherwise the first offending sample, for a failure message. */
std::string findOutputFault (const juce::AudioBuffer<float>& buffer, int numChannels,
                             float limit = maxOutputForUnitInput);

/** A deterministic programme signal within +-0.8: a bass, a mid and a high tone and some noise. */
float mainSample (double sampleRate, std::int64_t index, int channel);

/** A deterministic sidechain within +-0.9: a kick of 80 Hz falling every quarter second over a 1 kHz tone. */
float sidechainSample (double sampleRate, std::int64_t index);

/** Fills a host buffer laid out as main input (channels 0, 1, those that exist) and sidechain (2, 3 when present),
    starting at the signals' sample index firstIndex. */
void fillInputs (juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate, std::int64_t firstIndex,
                 bool withSidechain);
} // namespace gouge::stress
