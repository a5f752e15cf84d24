#include "FileRenderInput.h"

namespace gouge::render
{
FileRenderInput::FileRenderInput (std::unique_ptr<juce::AudioFormatReader> mainReader,
                                  std::unique_ptr<juce::AudioFormatReader> sidechainReader)
    : main (std::move (mainReader))
    , sidechain (std::move (sidechainReader))
    , fitter (*sidechain, main->sampleRate)
{
}

bool FileRenderInput::readNext (juce::AudioBuffer<float>& block, int numSamples)
{
    // Read in the render's own thread: JUCE's BufferingAudioReader, built for playback, rests
    // 100 ms once full and spins while empty: a render took twice as long through it.
    float* targets[2]{block.getWritePointer (0), block.getWritePointer (1)};
    if (! main->read (targets, getMainChannels(), position, numSamples))
        return false;

    if (getMainChannels() == 1)
        block.copyFrom (1, 0, block, 0, 0, numSamples);

    position += numSamples;
    return fitter.readNext (block, 2, numSamples);
}
} // namespace gouge::render
