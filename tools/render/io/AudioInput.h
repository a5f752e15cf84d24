#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <filesystem>

namespace gouge::render
{
/** A whole audio file in memory (for short files: the demo's). */
struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Reads a whole file that fits one buffer, with the checks of SoundFileReader::open. */
juce::String loadAudioFile (const std::filesystem::path& file, const juce::String& role, int maxChannels,
                            LoadedAudio& result);

/** The two channels the processor takes: a mono buffer is copied to both. */
juce::AudioBuffer<float> toStereo (const juce::AudioBuffer<float>& source);
} // namespace gouge::render
