#include "PendingOutputs.h"

namespace gouge::render
{
namespace
{
juce::String cannotWrite (const juce::File& target, const juce::String& reason)
{
    return "cannot write '" + target.getFullPathName() + "': " + reason;
}
} // namespace

juce::TemporaryFile& PendingOutputs::startFile (const juce::File& target)
{
    files.push_back (std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile));
    return *files.back();
}

juce::String PendingOutputs::startWav (const juce::File& target, int numChannels, double sampleRate, bool floatSamples)
{
    jassert (wavWriter == nullptr); // one WAV file at a time
    const auto& temporary = startFile (target);
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr || stream->failedToOpen())
        return cannotWrite (target,
                            stream != nullptr ? stream->getStatus().getErrorMessage() : "the folder refuses new files");

    juce::WavAudioFormat wav;
    const int bits = floatSamples ? 32 : 24;
    wavWriter.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int)numChannels, bits, {}, 0));
    if (wavWriter == nullptr)
        return cannotWrite (target, "no WAV writer for this format");

    stream.release(); // the writer owns the stream now
    wavChunk.setSize (numChannels, wavChunkSamples);
    wavChunkFilled = 0;
    wavFile = &temporary;
    wavDataBytes = 0;
    wavWritten = true;
    return {};
}

bool PendingOutputs::writeWav (const juce::AudioBuffer<float>& block, int numSamples)
{
    for (int done = 0; done < numSamples && wavWritten;)
    {
        const int numToCopy = juce::jmin (numSamples - done, wavChunkSamples - wavChunkFilled);
        for (int channel = 0; channel < wavChunk.getNumChannels(); ++channel)
            wavChunk.copyFrom (channel, wavChunkFilled, block, channel, done, numToCopy);

        wavChunkFilled += numToCopy;
        done += numToCopy;
        if (wavChunkFilled == wavChunkSamples)
            flushWav();
    }

    return wavWritten;
}

void PendingOutputs::flushWav()
{
    wavWritten = wavWritten && wavWriter->writeFromAudioSampleBuffer (wavChunk, 0, wavChunkFilled);
    wavDataBytes += (juce::int64)wavChunkFilled * wavChunk.getNumChannels() * (wavWriter->getBitsPerSample() / 8);
    wavChunkFilled = 0;
}

juce::String PendingOutputs::finishWav()
{
    flushWav();
    wavWriter.reset(); // completes the header and closes the file

    // A full disk can fail the last buffered writes silently: the file must hold every sample.
    if (! wavWritten || wavFile->getFile().getSize() < wavDataBytes)
        return cannotWrite (wavFile->getTargetFile(), "the disk refused the data");

    return {};
}

juce::String PendingOutputs::addWav (const juce::File& target, const juce::AudioBuffer<float>& samples,
                                     double sampleRate, bool floatSamples)
{
    if (auto error = startWav (target, samples.getNumChannels(), sampleRate, floatSamples); error.isNotEmpty())
        return error;

    writeWav (samples, samples.getNumSamples());
    return finishWav();
}

juce::String PendingOutputs::addPng (const juce::File& target, const juce::Image& image)
{
    const auto& temporary = startFile (target);
    juce::MemoryOutputStream encoded;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, encoded))
        return cannotWrite (target, "the picture could not be encoded");

    if (! temporary.getFile().replaceWithData (encoded.getData(), encoded.getDataSize()))
        return cannotWrite (target, "the folder refuses new files");

    return {};
}

juce::String PendingOutputs::addText (const juce::File& target, const juce::String& text)
{
    const auto& temporary = startFile (target);
    if (! temporary.getFile().replaceWithText (text, false, false, "\n"))
        return cannotWrite (target, "the folder refuses new files");

    return {};
}

juce::String PendingOutputs::commit()
{
    for (const auto& file : files)
        if (! file->overwriteTargetFileWithTemporary())
            return cannotWrite (file->getTargetFile(), "the finished file could not be moved into place");

    files.clear();
    return {};
}
} // namespace gouge::render
