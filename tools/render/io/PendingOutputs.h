#pragma once

#include "io/OutputFile.h"
#include "io/SoundFileWriter.h"

#include <juce_graphics/juce_graphics.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace gouge::render
{
/** The files a run writes, each complete and flushed before commit() puts them all under their
    names; whatever is not committed leaves nothing behind (OutputFile), so a failed or interrupted
    run leaves neither a half-written nor a damaged file. */
class PendingOutputs
{
public:
    explicit PendingOutputs (bool replaceExisting)
        : replace (replaceExisting)
    {
    }

    /** Starts the audio output (one at a time), written block by block with writeAudio. */
    juce::String startAudio (const std::filesystem::path& target, const OutputFormat& format, int numChannels,
                             std::int64_t numFrames, double sampleRate, bool floatSamples);

    /** Appends the first numSamples of the audio's channels of block; false if the disk refused them. */
    bool writeAudio (const juce::AudioBuffer<float>& block, int numSamples);
    juce::String describeAudioFailure() const { return audio->describeFailure(); }

    /** Completes the audio file. */
    juce::String finishAudio();

    /** Writes every channel of samples as a whole audio file (its format by its extension). */
    juce::String addAudio (const std::filesystem::path& target, const juce::AudioBuffer<float>& samples,
                           double sampleRate, bool floatSamples);

    /** Writes a PNG picture for target. */
    juce::String addPng (const std::filesystem::path& target, const juce::Image& image);

    /** Writes text (UTF-8) for target. */
    juce::String addText (const std::filesystem::path& target, const juce::String& text);

    /** Puts every finished file under its name. */
    juce::String commit();

private:
    juce::String addBytes (const std::filesystem::path& target, const void* data, size_t numBytes);

    bool replace;
    std::unique_ptr<SoundFileWriter> audio;
    std::vector<std::unique_ptr<OutputFile>> finished;
};
} // namespace gouge::render
