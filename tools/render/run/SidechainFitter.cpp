#include "run/SidechainFitter.h"

#include <soxr.h>

#include <vector>

namespace gouge::render
{
namespace
{
constexpr int chunkSamples = 8192; // what the resampler asks of the file at a time
} // namespace

/** libsoxr in streaming mode, pulling the file through its input function. High quality
    (20-bit, the library's default recipe), linear phase: a kick's onset keeps its time and
    shape, and what the new rate cannot hold is filtered out before it could fold back. */
class SidechainFitter::Resampler
{
public:
    Resampler (SidechainFitter& owner, double sourceRate, double targetRate, int numChannels)
        : fitter (owner)
        , channels (numChannels)
        , chunk (numChannels, chunkSamples)
    {
        const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_I);
        const auto quality = soxr_quality_spec (SOXR_HQ, 0);
        const auto runtime = soxr_runtime_spec (1); // one thread: the render has its own
        soxr_error_t error = nullptr;
        soxr = soxr_create (sourceRate, targetRate, (unsigned)numChannels, &error, &io, &quality, &runtime);
        if (error == nullptr)
            error = soxr_set_input_fn (soxr, &Resampler::supply, this, chunkSamples);
        failed = error != nullptr;
    }

    ~Resampler() { soxr_delete (soxr); }

    bool output (juce::AudioBuffer<float>& destination, int firstChannel, int numSamples)
    {
        // Interleaved output: with an input function, soxr_output steps through its output as
        // one interleaved buffer.
        interleaved.resize ((size_t)(numSamples * channels));
        int done = 0;
        while (done < numSamples && ! failed)
        {
            const auto produced =
                (int)soxr_output (soxr, interleaved.data() + done * channels, (size_t)(numSamples - done));
            failed = soxr_error (soxr) != nullptr;
            if (produced == 0) // the end of the file has been flushed: silence from here on
                break;
            done += produced;
        }

        for (int channel = 0; channel < channels; ++channel)
        {
            auto* target = destination.getWritePointer (firstChannel + channel);
            for (int i = 0; i < done; ++i)
                target[i] = interleaved[(size_t)(i * channels + channel)];
            juce::FloatVectorOperations::clear (target + done, numSamples - done);
        }

        return ! failed;
    }

private:
    static size_t supply (void* state, soxr_in_t* data, size_t requested)
    {
        auto& self = *static_cast<Resampler*> (state);
        const auto remaining = self.fitter.source.lengthInSamples - self.fitter.sourcePosition;
        const int numSamples = (int)juce::jmin ((juce::int64)requested, (juce::int64)chunkSamples, remaining);
        self.pointers[0] = self.chunk.getReadPointer (0);
        self.pointers[1] = self.chunk.getReadPointer (juce::jmin (1, self.channels - 1));
        *data = self.pointers;

        if (numSamples <= 0)
            return 0; // the end of the input

        if (! self.fitter.readSource (self.chunk, 0, 0, numSamples))
        {
            self.failed = true;
            *data = nullptr; // a failure, not the end
            return 0;
        }

        return (size_t)numSamples;
    }

    SidechainFitter& fitter;
    int channels;
    juce::AudioBuffer<float> chunk;
    std::vector<float> interleaved;
    const float* pointers[2] = {};
    soxr_t soxr = nullptr;
    bool failed = false;
};

SidechainFitter::SidechainFitter (juce::AudioFormatReader& reader, double targetRate)
    : source (reader)
{
    if (! juce::exactlyEqual (reader.sampleRate, targetRate))
        resampler = std::make_unique<Resampler> (*this, reader.sampleRate, targetRate, (int)reader.numChannels);
}

SidechainFitter::~SidechainFitter() = default;

bool SidechainFitter::readSource (juce::AudioBuffer<float>& destination, int firstChannel, int startSample,
                                  int numSamples)
{
    const auto fromFile =
        (int)juce::jlimit ((juce::int64)0, (juce::int64)numSamples, source.lengthInSamples - sourcePosition);
    const int fileChannels = (int)source.numChannels;
    float* targets[2]{};
    for (int channel = 0; channel < fileChannels; ++channel)
        targets[channel] = destination.getWritePointer (firstChannel + channel, startSample);

    if (fromFile > 0 && ! source.read (targets, fileChannels, sourcePosition, fromFile))
        return false;

    for (int channel = 0; channel < fileChannels; ++channel)
        juce::FloatVectorOperations::clear (targets[channel] + fromFile, numSamples - fromFile);

    sourcePosition += fromFile;
    return true;
}

bool SidechainFitter::readNext (juce::AudioBuffer<float>& destination, int firstChannel, int numSamples)
{
    const bool ok = resampler != nullptr ? resampler->output (destination, firstChannel, numSamples)
                                         : readSource (destination, firstChannel, 0, numSamples);

    if (source.numChannels == 1) // a mono sidechain drives both channels
        destination.copyFrom (firstChannel + 1, 0, destination, firstChannel, 0, numSamples);

    return ok;
}
} // namespace gouge::render
