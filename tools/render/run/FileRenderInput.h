#pragma once

#include "io/SoundFileReader.h"
#include "run/OfflineRenderer.h"
#include "run/SidechainFitter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace gouge::render
{
/** The main and sidechain files as a render's input, streamed a chunk at a
   time: the main file in stereo (a mono file on both channels), the sidechain
   fitted to it (SidechainFitter). */
class FileRenderInput final : public RenderInput
{
public:
    /** Takes the opened readers. */
    FileRenderInput (std::unique_ptr<SoundFileReader> mainReader, std::unique_ptr<SoundFileReader> sidechainReader);

    std::int64_t getLength() const override { return main->lengthInSamples; }
    bool readNext (juce::AudioBuffer<float>& block, int numSamples) override;

    int getMainChannels() const noexcept { return (int)main->numChannels; }
    double getSampleRate() const noexcept { return main->sampleRate; }

    const SoundFileReader& getMainReader() const noexcept { return *main; }
    const SoundFileReader& getSidechainReader() const noexcept { return *sidechain; }

private:
    std::unique_ptr<SoundFileReader> main;
    std::unique_ptr<SoundFileReader> sidechain;
    bool readChunk();

    /** Read 16 blocks at a time: fewer, larger reads made the whole render about
     * 8 % faster. */
    static constexpr int chunkSamples = 8192;

    SidechainFitter fitter;
    std::int64_t position = 0; // in the files, where the next chunk starts
    juce::AudioBuffer<float> chunk{4, chunkSamples};
    int chunkUsed = 0;
    int chunkFilled = 0;
};
} // namespace gouge::render
