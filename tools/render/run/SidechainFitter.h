#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace gouge::render
{
/** The sidechain file as the processor takes it, block by block: at the main file's rate
    (through libsoxr when the rates differ), on two channels (a mono file fills both), and
    silent after its end, however long the render runs. */
class SidechainFitter
{
public:
    /** reader: a mono or stereo source that outlives the fitter. */
    SidechainFitter (juce::AudioFormatReader& reader, double targetRate);
    ~SidechainFitter();

    /** Writes the next numSamples into channels firstChannel and firstChannel + 1 of destination;
        false if the file could not be read or resampled. */
    bool readNext (juce::AudioBuffer<float>& destination, int firstChannel, int numSamples);

private:
    class Resampler;

    bool readSource (juce::AudioBuffer<float>& destination, int firstChannel, int startSample, int numSamples);

    juce::AudioFormatReader& source;
    juce::int64 sourcePosition = 0;
    std::unique_ptr<Resampler> resampler;
};
} // namespace gouge::render
