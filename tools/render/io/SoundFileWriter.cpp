/*
 * Writes a render's audio through libsndfile, gathering blocks into interleaved chunks of 8192
 * frames. An output name is first matched to a row of the format table, and create() then opens
 * the target and fits a container and sample type to it. Each write() converts samples into the
 * pending chunk and hands over full ones. A refused chunk sets a failure flag that stays set, so
 * later writes fail too. finish() must run once, after the last write() and before takeFile(),
 * because it still needs the file to flush.
 */
#include "io/SoundFileWriter.h"

#include "base/FilePaths.h"

#include <sndfile.h>

#include <limits>
#include <utility>

namespace gouge::render
{
namespace
{
// Both the lookup and the list in its error read this table, so a new row is accepted and named at
// once. The --float message spells its formats out by hand and has to be kept in step.
constexpr OutputFormat outputFormats[] = {
    {".wav", SF_FORMAT_WAV, true}, // RF64 when the samples need more than 4 GB
    {".flac", SF_FORMAT_FLAC, false}, {".aif", SF_FORMAT_AIFF, true}, {".aiff", SF_FORMAT_AIFF, true},
    {".w64", SF_FORMAT_W64, true},    {".caf", SF_FORMAT_CAF, true},
};

juce::String extensionList()
{
    juce::StringArray names;
    for (const auto& format : outputFormats)
        names.add (format.extension);
    return names.joinIntoString (", ");
}

/** JUCE's float to 32-bit integer conversion (AudioFormatWriter), which its 24-bit writers then
    shift down by 8 bits, as libsndfile does with integers: a WAV keeps exactly the bits it had. */
int toInt32 (float sample)
{
    // Double, because a float cannot hold 2147483647 exactly. 0.5 becomes 1073741823.5, rounds to
    // 1073741824 and leaves 4194304 after the shift by 8 bits. The limits catch full scale and
    // beyond, which would not fit an int.
    const double value = sample;
    if (value <= -1.0)
        return std::numeric_limits<int>::min();
    if (value >= 1.0)
        return std::numeric_limits<int>::max();
    return juce::roundToInt (std::numeric_limits<int>::max() * value);
}
} // namespace

const OutputFormat* findOutputFormat (const std::filesystem::path& target, bool floatSamples,
                                      const juce::String& option, juce::String& error)
{
    // Lower case lets "Song.WAV" match ".wav". The result points into the static table, so it
    // stays valid and is not the caller's to free; error is left alone on success.
    const auto extension = describePath (target.extension()).toLowerCase();
    for (const auto& format : outputFormats)
    {
        if (extension != format.extension)
            continue;
        if (floatSamples && ! format.hasFloat)
        {
            error = "--float: " + juce::String (format.extension).substring (1).toUpperCase() +
                    " has no float samples; write 24-bit (without --float) or name a .wav, .aiff, .w64 or .caf file";
            return nullptr;
        }
        return &format;
    }

    error = option + " '" + describePath (target) + "' has " +
            (extension.isEmpty() ? juce::String ("no extension") : "the extension '" + extension + "'") +
            ", which names no format gouge-render writes: use one of " + extensionList();
    return nullptr;
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::create (const std::filesystem::path& target,
                                                          const OutputFormat& format, bool replace, int numChannels,
                                                          std::int64_t numFrames, double sampleRate, bool floatSamples,
                                                          juce::String& error)
{
    std::unique_ptr<SoundFileWriter> writer (new SoundFileWriter());
    writer->file = OutputFile::create (target, replace, error);
    if (writer->file == nullptr)
        return nullptr;

    // A plain WAV header counts bytes in 32 bits; a longer result is an RF64 file, as JUCE's writer did.
    const auto sampleBytes = numFrames * numChannels * (floatSamples ? 4 : 3);
    // The RIFF size counts the header chunks too, hence the megabyte kept back. Stereo 24-bit
    // takes 6 bytes a frame, so 715653119 frames still make a plain WAV and one more makes an
    // RF64.
    constexpr std::int64_t largestWavData = 0xffffffffll - 1024 * 1024;
    const int container = format.libsndfileFormat == SF_FORMAT_WAV && sampleBytes > largestWavData
                              ? SF_FORMAT_RF64
                              : format.libsndfileFormat;

    SF_INFO info{};
    info.samplerate = juce::roundToInt (sampleRate);
    info.channels = numChannels;
    info.format = container | (floatSamples ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
    // SF_FALSE leaves the descriptor open when libsndfile closes: the OutputFile owns it, and
    // finish() still flushes through it afterwards.
    writer->sound = sf_open_fd (writer->file->descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (writer->sound == nullptr)
    {
        error = "cannot write '" + describePath (target) + "': " + juce::String::fromUTF8 (sf_strerror (nullptr));
        return nullptr;
    }

    writer->numChannels = numChannels;
    writer->floatSamples = floatSamples;
    // A FLAC's size cannot be worked out from its frames, so 0 makes finish() expect no particular
    // number of bytes.
    writer->bytesPerFrame = format.libsndfileFormat == SF_FORMAT_FLAC ? 0 : numChannels * (floatSamples ? 4 : 3);
    (floatSamples ? writer->floatChunk.resize ((size_t)(chunkFrames * numChannels))
                  : writer->intChunk.resize ((size_t)(chunkFrames * numChannels)));
    return writer;
}

SoundFileWriter::~SoundFileWriter()
{
    // Only a writer dropped before finish() still has its sound here; it is closed while the file
    // member is still alive.
    if (sound != nullptr)
        sf_close (sound);
}

bool SoundFileWriter::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    for (int done = 0; done < numSamples && ! failed;)
    {
        // A block may straddle chunks: with 8000 frames pending, a block of 512 puts 192 in this
        // chunk and 320 in the next. True therefore means accepted, as the tail may wait in memory
        // until finish().
        const int numToCopy = juce::jmin (numSamples - done, chunkFrames - chunkFilled);
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* source = block.getReadPointer (channel, done);
            const auto first = (size_t)(chunkFilled * numChannels + channel);
            if (floatSamples)
                for (int i = 0; i < numToCopy; ++i)
                    floatChunk[first + (size_t)(i * numChannels)] = source[i];
            else
                for (int i = 0; i < numToCopy; ++i)
                    intChunk[first + (size_t)(i * numChannels)] = toInt32 (source[i]);
        }

        chunkFilled += numToCopy;
        done += numToCopy;
        if (chunkFilled == chunkFrames)
            writeChunk();
    }

    return ! failed;
}

bool SoundFileWriter::writeChunk()
{
    if (chunkFilled > 0 && ! failed)
    {
        const auto written = floatSamples ? sf_writef_float (sound, floatChunk.data(), chunkFilled)
                                          : sf_writef_int (sound, intChunk.data(), chunkFilled);
        // The writef calls count frames, not single samples, so a short count means the chunk was
        // not taken whole.
        failed = written != chunkFilled;
        framesWritten += written;

        // The disk writes while the render goes on: the flush before the file gets its name then
        // waits for little, where it would wait for the whole file.
        if (++chunksSinceWriteBack == chunksPerWriteBack)
        {
            file->startWriteBack();
            chunksSinceWriteBack = 0;
        }
    }

    chunkFilled = 0;
    return ! failed;
}

juce::String SoundFileWriter::describeFailure() const
{
    return "cannot write '" + describePath (file->getTarget()) + "': the disk refused the data";
}

juce::String SoundFileWriter::finish()
{
    writeChunk();
    // The last partial chunk has to go out before the close, and the close completes the header
    // before the flush. Clearing sound keeps the destructor from closing it a second time.
    const bool closed = sf_close (std::exchange (sound, nullptr)) == 0;
    if (failed || ! closed)
        return describeFailure();

    // A full disk can fail the header's last rewrite silently: the file must hold every sample.
    return file->flush (framesWritten * bytesPerFrame);
}
} // namespace gouge::render
