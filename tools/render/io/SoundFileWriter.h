#pragma once

#include "io/OutputFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <filesystem>
#include <memory>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace gouge::render
{
/** The audio formats gouge-render writes, chosen by the output's extension. */
struct OutputFormat
{
    const char* extension; // lower case, with the dot
    int libsndfileFormat;  // the container; the samples are 24-bit, or float where the container has it
    bool hasFloat;
};

/** The format for target's extension, or nullptr with the error (unknown extension, float asked
    of a format without float samples); option names the output in the message. */
const OutputFormat* findOutputFormat (const std::filesystem::path& target, bool floatSamples,
                                      const juce::String& option, juce::String& error);

/** An audio output written through libsndfile into an OutputFile, block by block: 24-bit samples
    converted exactly as JUCE's writers convert them (so a WAV holds the same bits as before), or
    32-bit float; a .wav whose samples need more than 4 GB is an RF64 file. */
class SoundFileWriter
{
public:
    ~SoundFileWriter();

    /** Starts the file for numFrames frames; nullptr and the error on failure. */
    static std::unique_ptr<SoundFileWriter> create (const std::filesystem::path& target, const OutputFormat& format,
                                                    bool replace, int numChannels, std::int64_t numFrames,
                                                    double sampleRate, bool floatSamples, juce::String& error);

    /** Appends the first numSamples of block's first numChannels channels; false if refused. */
    bool write (const juce::AudioBuffer<float>& block, int numSamples);

    /** Completes the header and flushes; the finished file is then takeFile()'s to commit. */
    juce::String finish();

    std::unique_ptr<OutputFile> takeFile() { return std::move (file); }

    /** The error of the last refused write. */
    juce::String describeFailure() const;

private:
    SoundFileWriter() = default;
    bool writeChunk();

    static constexpr int chunkFrames = 8192;      // fewer, larger writes
    static constexpr int chunksPerWriteBack = 64; // about 3 MB of stereo 24-bit

    std::unique_ptr<OutputFile> file;
    SNDFILE* sound = nullptr;
    int numChannels = 0;
    bool floatSamples = false;
    int bytesPerFrame = 0; // in the file; 0 for a compressed format
    std::vector<float> floatChunk;
    std::vector<int> intChunk;
    int chunkFilled = 0;
    int chunksSinceWriteBack = 0;
    std::int64_t framesWritten = 0;
    bool failed = false;
};
} // namespace gouge::render
