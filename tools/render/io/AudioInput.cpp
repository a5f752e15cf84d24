/*
 * Loads a short audio file whole into a float buffer and widens buffers to the two channels the
 * processor takes. Failures come back as text, and an empty string means success.
 */
#include "io/AudioInput.h"

#include "io/SoundFileReader.h"

#include <limits>

namespace gouge::render
{
juce::String loadAudioFile (const std::filesystem::path& file, const juce::String& role, int maxChannels,
                            LoadedAudio& result)
{
    juce::String error;
    const auto reader = SoundFileReader::open (file, role, maxChannels, error);
    if (reader == nullptr)
        return error;

    // Buffers count samples in int, so the length is checked before the cast below can truncate
    // it.
    if (reader->lengthInSamples >= std::numeric_limits<int>::max())
        return reader->getDescription() + " is too long to hold in memory";

    const int numSamples = (int)reader->lengthInSamples;
    result.samples.setSize ((int)reader->numChannels, numSamples);
    result.sampleRate = reader->sampleRate;

    // By now result has been resized, so its contents are only usable when the returned error is
    // empty.
    if (! reader->read (&result.samples, 0, numSamples, 0, true, true))
        return reader->getDescription() + " could not be read to its end";

    return {};
}

juce::AudioBuffer<float> toStereo (const juce::AudioBuffer<float>& source)
{
    juce::AudioBuffer<float> stereo (2, source.getNumSamples());
    // The source channel is clamped to the last one: mono gives 0 and 0, stereo 0 and 1, and
    // further channels are dropped. The source needs at least one channel.
    for (int channel = 0; channel < 2; ++channel)
        stereo.copyFrom (channel, 0, source, juce::jmin (channel, source.getNumChannels() - 1), 0,
                         source.getNumSamples());

    return stereo;
}
} // namespace gouge::render
