#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace gouge::render
{
/** An audio file read through libsndfile (WAV of every common encoding, RF64, W64, AIFF/AIFC, CAF,
    FLAC, Ogg Vorbis, Opus, MP3), as a JUCE reader of float samples. Opening tells the truth about
    the file: only a regular file is opened (a device or a FIFO is refused at once, never read or
    waited on); a streamed WAV header (sizes 0 or 0xFFFFFFFF) is read to the end of the file; a file
    holding less than its header claims gives its real length and a warning. */
class SoundFileReader final : public juce::AudioFormatReader
{
public:
    /** Opens a file of one up to maxChannels channels; role names it in the one-line error
        ("main file"). nullptr and the error on failure. */
    static std::unique_ptr<SoundFileReader> open (const std::filesystem::path& file, const juce::String& role,
                                                  int maxChannels, juce::String& error);

    ~SoundFileReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** One line when the file holds less than its header claims (empty otherwise). */
    const juce::String& getLengthWarning() const noexcept { return lengthWarning; }

    /** An error when the file is no longer the one opened (its size or time changed). */
    juce::String checkUnchanged() const;

    /** Samples read so far that were NaN or infinite, and where the first of them was. */
    std::int64_t getNonFiniteCount() const noexcept { return nonFiniteCount; }
    std::int64_t getFirstNonFiniteSample() const noexcept { return firstNonFiniteSample; }

    /** "main file 'name'" for messages. */
    const juce::String& getDescription() const noexcept { return description; }

private:
    SoundFileReader (int descriptor, juce::String describedFile);

    juce::String openSound (int maxChannels);
    juce::String findRealLength();
    juce::int64 countReadableFrames();
    bool reopen();

    int fd = -1;
    SNDFILE* sound = nullptr;
    juce::String description;
    juce::String lengthWarning;
    std::int64_t rawDataOffset = -1; // where the samples of a WAV with a streamed header start
    juce::int64 position = 0;
    std::vector<float> interleaved;

    std::int64_t openedSize = 0;
    std::int64_t openedModification = 0; // nanoseconds

    std::int64_t nonFiniteCount = 0;
    std::int64_t firstNonFiniteSample = -1;
};
} // namespace gouge::render
