#include "run/FileRenderInput.h"

namespace gouge::render
{
FileRenderInput::FileRenderInput (std::unique_ptr<SoundFileReader> mainReader,
                                  std::unique_ptr<SoundFileReader> sidechainReader)
    : main (std::move (mainReader))
    , sidechain (std::move (sidechainReader))
    , fitter (*sidechain, main->sampleRate)
{
}

bool FileRenderInput::readChunk()
{
    // Read in the render's own thread: JUCE's BufferingAudioReader, built for playback, rests
    // 100 ms once full and spins while empty: a render took twice as long through it.
    const int numSamples = (int)juce::jmin ((std::int64_t)chunkSamples, getLength() - position);
    float* targets[2]{chunk.getWritePointer (0), chunk.getWritePointer (1)};
    if (! main->read (targets, getMainChannels(), position, numSamples))
        return false;

    if (getMainChannels() == 1)
        chunk.copyFrom (1, 0, chunk, 0, 0, numSamples);

    position += numSamples;
    chunkUsed = 0;
    chunkFilled = numSamples;
    return fitter.readNext (chunk, 2, numSamples);
}

bool FileRenderInput::readNext (juce::AudioBuffer<float>& block, int numSamples)
{
    static_assert (chunkSamples % OfflineRenderer::blockSize == 0, "whole blocks fill a chunk");
    jassert (chunkUsed == chunkFilled || chunkUsed + numSamples <= chunkFilled); // blocks never straddle chunks
    if (chunkUsed + numSamples > chunkFilled && ! readChunk())
        return false;

    for (int channel = 0; channel < chunk.getNumChannels(); ++channel)
        block.copyFrom (channel, 0, chunk, channel, chunkUsed, numSamples);

    chunkUsed += numSamples;
    return true;
}
} // namespace gouge::render
