#include "AudioInput.h"

#include <limits>

namespace gouge::render
{
namespace
{
juce::String describe (const juce::String& role, const juce::File& file)
{
    return role + " '" + file.getFullPathName() + "'";
}
} // namespace

juce::String openAudioFile (const juce::File& file, const juce::String& role, int maxChannels,
                            std::unique_ptr<juce::AudioFormatReader>& reader)
{
    const auto name = describe (role, file);

    if (file.isDirectory())
        return name + " is a folder, not an audio file";
    if (! file.existsAsFile())
        return name + " does not exist";

    juce::FileInputStream probe (file);
    if (probe.failedToOpen())
        return name + " cannot be read: " + probe.getStatus().getErrorMessage();
    if (file.getSize() == 0)
        return name + " is empty";

    // Read by content, not by extension: a WAV file named "kick.take3" is still a WAV file.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    reader.reset (formats.createReaderFor (file.createInputStream()));

    if (reader == nullptr)
        return name + " is not an audio file that can be read (WAV, AIFF or FLAC)";
    if (reader->lengthInSamples <= 0)
        return name + " holds no audio";
    if (reader->numChannels < 1 || (int)reader->numChannels > maxChannels)
        return name + " has " + juce::String (reader->numChannels) + " channels; only mono or stereo files can be used";
    if (! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 1.0e6))
        return name + " has an unusable sample rate (" + juce::String (reader->sampleRate) + " Hz)";

    return {};
}

juce::String loadAudioFile (const juce::File& file, const juce::String& role, int maxChannels, LoadedAudio& result)
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (auto error = openAudioFile (file, role, maxChannels, reader); error.isNotEmpty())
        return error;

    if (reader->lengthInSamples >= std::numeric_limits<int>::max())
        return describe (role, file) + " is too long to hold in memory";

    const int numSamples = (int)reader->lengthInSamples;
    result.samples.setSize ((int)reader->numChannels, numSamples);
    result.sampleRate = reader->sampleRate;

    if (! reader->read (&result.samples, 0, numSamples, 0, true, true))
        return describe (role, file) + " could not be read to its end";

    return {};
}

juce::AudioBuffer<float> toStereo (const juce::AudioBuffer<float>& source)
{
    juce::AudioBuffer<float> stereo (2, source.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        stereo.copyFrom (channel, 0, source, juce::jmin (channel, source.getNumChannels() - 1), 0,
                         source.getNumSamples());

    return stereo;
}
} // namespace gouge::render
