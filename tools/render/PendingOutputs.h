#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace gouge::render
{
/** The files a run writes, each first written whole to a temporary file beside its
    target; commit() renames them all into place. Whatever is not committed is deleted,
    so a failed run leaves neither a half-written nor a damaged file. */
class PendingOutputs
{
public:
    PendingOutputs() = default;

    /** Writes every channel of samples as a WAV file (24-bit, or 32-bit float) into a temporary file for target. */
    juce::String addWav (const juce::File& target, const juce::AudioBuffer<float>& samples, double sampleRate,
                         bool floatSamples);

    /** Writes a PNG picture into a temporary file for target. */
    juce::String addPng (const juce::File& target, const juce::Image& image);

    /** Moves every temporary file onto its target. */
    juce::String commit();

private:
    juce::TemporaryFile& startFile (const juce::File& target);

    std::vector<std::unique_ptr<juce::TemporaryFile>> files;
};
} // namespace gouge::render
