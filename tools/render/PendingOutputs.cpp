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

juce::String PendingOutputs::addWav (const juce::File& target, const juce::AudioBuffer<float>& samples,
                                     double sampleRate, bool floatSamples)
{
    const auto& temporary = startFile (target);
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr || stream->failedToOpen())
        return cannotWrite (target,
                            stream != nullptr ? stream->getStatus().getErrorMessage() : "the folder refuses new files");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), sampleRate, (unsigned int)samples.getNumChannels(), floatSamples ? 32 : 24, {}, 0));
    if (writer == nullptr)
        return cannotWrite (target, "no WAV writer for this format");

    stream.release(); // the writer owns the stream now
    const bool written = writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    writer.reset(); // finishes the header and closes the file

    if (! written || temporary.getFile().getSize() == 0)
        return cannotWrite (target, "the disk refused the data");

    return {};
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

juce::String PendingOutputs::commit()
{
    for (const auto& file : files)
        if (! file->overwriteTargetFileWithTemporary())
            return cannotWrite (file->getTargetFile(), "the finished file could not be moved into place");

    files.clear();
    return {};
}
} // namespace gouge::render
