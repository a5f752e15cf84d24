#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace gouge::render
{
/** A whole audio file in memory. */
struct LoadedAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Reads a WAV, AIFF or FLAC file of one or two channels (up to maxChannels).
    role names the file in the one-line error returned on failure ("main file"). */
juce::String loadAudioFile (const juce::File& file, const juce::String& role, int maxChannels, LoadedAudio& result);

/** The two channels the processor takes: a mono buffer is copied to both. */
juce::AudioBuffer<float> toStereo (const juce::AudioBuffer<float>& source);

/** Fits the sidechain to the main file: resampled to targetRate when its rate differs,
    then cut or padded with silence to numSamples, in stereo. */
juce::AudioBuffer<float> fitSidechain (const LoadedAudio& sidechain, double targetRate, int numSamples);
} // namespace gouge::render
