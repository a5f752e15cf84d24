#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace gouge::render::test
{
/** build/test-output/render/<name>, emptied first. */
juce::File freshOutputFolder (const juce::String& name);

/** Writes samples as a WAV file (bitsPerSample 32 means float). */
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
               int bitsPerSample = 32);

/** Reads a whole audio file; empty buffer if it cannot be read. */
juce::AudioBuffer<float> readAudio (const juce::File& file, double* sampleRate = nullptr);

/** numChannels channels of a signal given per channel and sample index. */
juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, const std::function<float (int, int)>& sampleAt);

/** A bass-like main signal: a few low partials with slow movement. */
juce::AudioBuffer<float> makeBass (int numChannels, int numSamples, double sampleRate);

/** A kick-like sidechain: decaying low thumps every half second. */
juce::AudioBuffer<float> makeKicks (int numChannels, int numSamples, double sampleRate);

/** The outcome of running the gouge-render executable. */
struct RunResult
{
    int exitCode = -1;   // -1 when it did not exit by itself (a crash, a timeout): see output
    juce::String output; // the captured stream
};

enum class Capture
{
    standardOutput,
    standardError
};

/** Runs gouge-render with the arguments, capturing one of its streams; asNobody runs it
    as an unprivileged user (so file permissions apply even when the tests run as root). */
RunResult runRenderer (const juce::StringArray& arguments, Capture capture = Capture::standardError,
                       bool asNobody = false);

/** True when runRenderer can run as an unprivileged user, or the tests already are one. */
bool canTestPermissions();

/** Names of the files in folder, hidden ones included, sorted. */
juce::StringArray fileNamesIn (const juce::File& folder);
} // namespace gouge::render::test
