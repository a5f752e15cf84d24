#pragma once

#include "io/FileAccess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace gouge::render
{
/** An audio file read through libsndfile (WAV of every common encoding, RF64, W64, AIFF/AIFC, CAF,
    FLAC, Ogg Vorbis, Opus, MP3), as a JUCE reader of float samples. Opening tells the truth about
    the file: only a regular file is opened (a device or a FIFO is refused at once, never read or
    waited on); a header whose data size was never written (WAV 0 or 0xFFFFFFFF, CAF -1) is read to
    the end of the file; a file holding fewer bytes than its header's data size gives its real
    length and a warning with both; Ogg streams joined end to end (a chained file) are read through
    every one of them. libsndfile reads the one descriptor opened here, through its virtual I/O; only
    a file it cannot recognise by its bytes and that is named .mp3 is handed to it by name, which is
    where it uses the name (libmpg123 then finds the frames behind padding or a wrong ID3 size). */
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

    /** An error when the file is no longer the one opened: its size, modification or change time
        differ, or its name now names another file. */
    juce::String checkUnchanged() const;

    /** Samples read so far that were NaN or infinite, and where the first of them was. */
    std::int64_t getNonFiniteCount() const noexcept { return nonFiniteCount; }
    std::int64_t getFirstNonFiniteSample() const noexcept { return firstNonFiniteSample; }

    /** "main file 'name'" for messages. */
    const juce::String& getDescription() const noexcept { return description; }

private:
    /** A stretch of the file libsndfile reads as one file: all of it, or one link of a chain. */
    struct Section;

    SoundFileReader (int descriptor, std::filesystem::path openedFile, juce::String describedFile);

    /** What the header of the last stream claims beyond what libsndfile reads: a data chunk's
        samples, or the Ogg granules of a page the file ends inside; -1 for none. */
    struct Claim
    {
        std::int64_t frames = -1;
        std::int64_t granulesBeyond = -1;
    };

    juce::String openSound (int maxChannels);
    Claim openSections();
    juce::String openSection (size_t index);
    juce::String measure (Section& section, std::int64_t& claimed);
    bool enter (size_t index);

    int fd = -1;
    std::filesystem::path file;
    FileIdentity opened;
    juce::String description;
    juce::String lengthWarning;

    std::vector<std::unique_ptr<Section>> sections;
    size_t current = 0;
    juce::int64 position = 0;
    std::vector<float> interleaved;

    std::int64_t nonFiniteCount = 0;
    std::int64_t firstNonFiniteSample = -1;
};
} // namespace gouge::render
