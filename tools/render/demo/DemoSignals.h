#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace gouge::render
{
/** The demo's two inputs, synthesised the same way on every run: a bass line of
    eighth notes and a kick pattern, both mono, 10 s at 48 kHz, 120 beats per minute. */
struct DemoSignals
{
    static constexpr double sampleRate = 48000.0;
    static constexpr double lengthSeconds = 10.0;
    static constexpr double kickSoundingSeconds = 0.15; // how long after its onset a kick counts as sounding

    juce::AudioBuffer<float> bass;
    juce::AudioBuffer<float> kick;
    std::vector<int> kickOnsets; // in samples

    /** Whether the kick sounds at sample (within kickSoundingSeconds of an onset). */
    bool kickSoundsAt (int sample) const;
};

/** Synthesises the demo's bass line and kick pattern. */
DemoSignals synthesiseDemo();
} // namespace gouge::render
