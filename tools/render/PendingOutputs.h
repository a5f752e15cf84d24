#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace gouge::render
{
/** The files a run writes, each first written to a temporary file beside its target;
    commit() renames them all into place. Whatever is not committed is deleted (also when
    the run is interrupted), so a failed run leaves neither a half-written nor a damaged file. */
class PendingOutputs
{
public:
    PendingOutputs() = default;

    /** Starts a WAV file (24-bit, or 32-bit float) for target, written block by block with
        writeWav and closed with finishWav; past 4 GB it becomes an RF64 file. */
    juce::String startWav (const juce::File& target, int numChannels, double sampleRate, bool floatSamples);

    /** Appends the first numSamples of the WAV's channels of block; false if the disk refused them. */
    bool writeWav (const juce::AudioBuffer<float>& block, int numSamples);

    /** Completes the WAV file's header and closes it. */
    juce::String finishWav();

    /** Writes every channel of samples as a whole WAV file. */
    juce::String addWav (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate,
                         bool floatSamples);

    /** Writes a PNG picture into a temporary file for target. */
    juce::String addPng (const juce::File& target, const juce::Image& image);

    /** Writes text into a temporary file for target. */
    juce::String addText (const juce::File& target, const juce::String& text);

    /** Moves every temporary file onto its target. */
    juce::String commit();

private:
    juce::TemporaryFile& startFile (const juce::File& target);
    void flushWav();

    /** Samples gathered before each write to the WAV writer: fewer, larger writes measured a few % faster. */
    static constexpr int wavChunkSamples = 8192;

    std::vector<std::unique_ptr<juce::TemporaryFile>> files;

    std::unique_ptr<juce::AudioFormatWriter> wavWriter;
    const juce::TemporaryFile* wavFile = nullptr;
    juce::AudioBuffer<float> wavChunk;
    int wavChunkFilled = 0;
    juce::int64 wavDataBytes = 0; // the samples' bytes the WAV file must hold at the end
    bool wavWritten = true;
};
} // namespace gouge::render
