#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace gouge::render
{
/** A whole audio file in memory (for short files: the demo's). */
struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Opens a WAV, AIFF or FLAC file of one or two channels (up to maxChannels) for reading;
    role names the file in the one-line error returned on failure ("main file"). */
juce::String openAudioFile (const juce::File& file, const juce::String& role, int maxChannels,
                            std::unique_ptr<juce::AudioFormatReader>& reader);

/** Reads a whole file that fits one buffer, with the checks of openAudioFile. */
juce::String loadAudioFile (const juce::File& file, const juce::String& role, int maxChannels, LoadedAudio& result);

/** The two channels the processor takes: a mono buffer is copied to both. */
juce::AudioBuffer<float> toStereo (const juce::AudioBuffer<float>& source);
} // namespace gouge::render
