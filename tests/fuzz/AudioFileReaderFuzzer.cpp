// libFuzzer target: any bytes as an input audio file of gouge-render. Opening and reading it must
// never crash, leak or hang; a file that opens has one or two channels, a usable rate and some
// audio, and reading all of it either gives that many samples or says it could not.
//
// GOUGE_FUZZ_WRITE_SEEDS=<folder> writes a small file of every readable format there and exits.
#include "FuzzTarget.h"
#include "io/SoundFileReader.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct FuzzState
{
    juce::TemporaryFile file{".wav"};
    long runs = 0;
    long opened = 0;

    void printSummary() const { std::fprintf (stderr, "audio file reader: %ld runs, %ld opened\n", runs, opened); }

    static void writeSeeds (const juce::File& directory)
    {
        const std::pair<const char*, int> formats[] = {
            {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
            {"16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
            {"24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
            {"32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32},
            {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
            {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
            {"ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW},
            {"alaw.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW},
            {"ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM},
            {"ms.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM},
            {"rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
            {"take.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16},
            {"take.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
            {"float.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
            {"take.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
            {"take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
            {"take.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
            {"take.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
            {"take.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
        };

        std::vector<float> samples (2 * 480);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * (float)std::sin ((double)i * 0.05);

        for (const auto& [name, format] : formats)
        {
            SF_INFO info{};
            info.samplerate = 48000;
            info.channels = 2;
            info.format = format;
            const auto path = directory.getChildFile (name).getFullPathName().toStdString();
            if (auto* sound = sf_open (path.c_str(), SFM_WRITE, &info))
            {
                sf_writef_float (sound, samples.data(), 480);
                sf_close (sound);
            }
        }

        // A recording whose header was never finished: both sizes 0.
        std::ifstream wav (directory.getChildFile ("16.wav").getFullPathName().toStdString(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char> (wav), {}};
        if (bytes.size() > 44)
        {
            for (const size_t at : {4u, 40u})
                bytes.replace (at, 4, std::string (4, '\0'));
            std::ofstream (directory.getChildFile ("streamed.wav").getFullPathName().toStdString(), std::ios::binary)
                << bytes;
        }
    }
};

FuzzState* fuzzState = nullptr;

void fail (const char* what, std::size_t size)
{
    std::fprintf (stderr, "audio file of %zu bytes: %s\n", size, what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***) { return gouge::fuzz::startFuzzTarget (fuzzState); }

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& state = *fuzzState;
    ++state.runs;
    if (! state.file.getFile().replaceWithData (data, size))
        fail ("could not be written for the test", size);

    juce::String error;
    const std::filesystem::path path (state.file.getFile().getFullPathName().toStdString());
    const auto reader = gouge::render::SoundFileReader::open (path, "file", 2, error);
    if (reader == nullptr)
    {
        if (error.isEmpty())
            fail ("refused without a message", size);
        return 0;
    }

    ++state.opened;
    if (reader->numChannels < 1 || reader->numChannels > 2 || reader->lengthInSamples <= 0 ||
        ! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 1.0e6))
        fail ("opened with an unusable layout", size);

    // A header may claim hours: read at most a few seconds' worth, block by block.
    juce::AudioBuffer<float> block (2, 4096);
    const auto toRead = juce::jmin (reader->lengthInSamples, (juce::int64)1 << 18);
    for (juce::int64 start = 0; start < toRead; start += block.getNumSamples())
        if (! reader->read (&block, 0, (int)juce::jmin ((juce::int64)block.getNumSamples(), toRead - start), start,
                            true, true))
            break;
    return 0;
}
