/*
 * Collects a run's output files and holds them back until commit(). Audio goes through one
 * SoundFileWriter, from startAudio through writeAudio to finishAudio, while pictures and text are
 * encoded in memory and written in one go by addBytes. Both paths end in the finished list, and an
 * empty string means success throughout.
 */
#include "io/PendingOutputs.h"

#include "base/FilePaths.h"

namespace gouge::render
{
juce::String PendingOutputs::startAudio (const std::filesystem::path& target, const OutputFormat& format,
                                         int numChannels, std::int64_t numFrames, double sampleRate, bool floatSamples)
{
    jassert (audio == nullptr); // one audio file at a time
    juce::String error;
    audio = SoundFileWriter::create (target, format, replace, numChannels, numFrames, sampleRate, floatSamples, error);
    return error;
}

// Needs a successful startAudio first, since audio is dereferenced unchecked.
bool PendingOutputs::writeAudio (const juce::AudioBuffer<float>& block, int numSamples)
{
    return audio->write (block, numSamples);
}

juce::String PendingOutputs::finishAudio()
{
    if (auto error = audio->finish(); error.isNotEmpty())
        return error;

    // The file must be taken out before the reset destroys its writer; the reset frees the slot
    // for the next startAudio.
    finished.push_back (audio->takeFile());
    audio.reset();
    return {};
}

// Uses the same audio slot as startAudio, so it cannot run while a block-by-block output is open.
juce::String PendingOutputs::addAudio (const std::filesystem::path& target, const juce::AudioBuffer<float>& samples,
                                       double sampleRate, bool floatSamples)
{
    juce::String error;
    const auto* format = findOutputFormat (target, floatSamples, "the file", error);
    if (format == nullptr)
        return error;
    if (error =
            startAudio (target, *format, samples.getNumChannels(), samples.getNumSamples(), sampleRate, floatSamples);
        error.isNotEmpty())
        return error;
    if (! writeAudio (samples, samples.getNumSamples()))
        return describeAudioFailure();
    return finishAudio();
}

juce::String PendingOutputs::addBytes (const std::filesystem::path& target, const void* data, size_t numBytes)
{
    juce::String error;
    auto file = OutputFile::create (target, replace, error);
    if (file == nullptr)
        return error;
    if (! file->write (data, numBytes))
        return file->describeWriteFailure();
    if (error = file->flush ((std::int64_t)numBytes); error.isNotEmpty())
        return error;

    // Reached only once written and flushed; an earlier return destroys the file here, so commit()
    // never sees it.
    finished.push_back (std::move (file));
    return {};
}

juce::String PendingOutputs::addPng (const std::filesystem::path& target, const juce::Image& image)
{
    // Encoded in memory first, so a failed encoding returns before a file is created.
    juce::MemoryOutputStream encoded;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, encoded))
        return "cannot write '" + describePath (target) + "': the picture could not be encoded";

    return addBytes (target, encoded.getData(), encoded.getDataSize());
}

juce::String PendingOutputs::addText (const std::filesystem::path& target, const juce::String& text)
{
    const auto utf8 = text.toStdString();
    // The size counts bytes without the terminator: "é" gives 2.
    return addBytes (target, utf8.data(), utf8.size());
}

juce::String PendingOutputs::commit()
{
    // Stops at the first error, when files earlier in the list have already been committed.
    for (auto& file : finished)
        if (auto error = file->commit(); error.isNotEmpty())
            return error;

    finished.clear();
    return {};
}
} // namespace gouge::render
