#include "OfflineRenderer.h"

#include "engine/VornikGougeProcessor.h"

#include <cmath>

namespace gouge::render
{
namespace
{
constexpr int mainChannels = 2;
constexpr int sidechainChannels = 2;
} // namespace

OfflineRenderer::OfflineRenderer (VornikGougeProcessor& processorToDrive, double sampleRate,
                                  const juce::AudioBuffer<float>& mainStereo,
                                  const juce::AudioBuffer<float>& sidechainStereo, int preRollSamples)
    : processor (processorToDrive)
    , mainInput (mainStereo)
    , sidechainInput (sidechainStereo)
    , hostBuffer (mainChannels + sidechainChannels, blockSize)
{
    jassert (mainStereo.getNumChannels() == 2 && sidechainStereo.getNumChannels() == 2);
    jassert (mainStereo.getNumSamples() == sidechainStereo.getNumSamples());

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    [[maybe_unused]] const bool accepted = processor.setBusesLayout (layout);
    jassert (accepted);

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    history.frameSeconds = blockSize / sampleRate;
    history.frames.reserve ((size_t)(mainStereo.getNumSamples() / blockSize + 1));
    runPreRoll (preRollSamples);
}

void OfflineRenderer::runPreRoll (int numSamples)
{
    for (int done = 0; done < numSamples;)
    {
        const int blockSamples = juce::jmin (blockSize, numSamples - done);
        hostBuffer.setSize (mainChannels + sidechainChannels, blockSamples, false, false, true);
        hostBuffer.clear();
        processor.processBlock (hostBuffer, noMidi);
        done += blockSamples;
    }
}

bool OfflineRenderer::renderNextBlock (juce::AudioBuffer<float>& output)
{
    if (isFinished())
        return false;

    const int numSamples = juce::jmin (blockSize, getLength() - position);
    hostBuffer.setSize (mainChannels + sidechainChannels, numSamples, false, false, true);

    for (int channel = 0; channel < mainChannels; ++channel)
        hostBuffer.copyFrom (channel, 0, mainInput, channel, position, numSamples);
    for (int channel = 0; channel < sidechainChannels; ++channel)
        hostBuffer.copyFrom (mainChannels + channel, 0, sidechainInput, channel, position, numSamples);

    CutFrame frame;
    const float sidechainPeak = juce::jmax (sidechainInput.getMagnitude (0, position, numSamples),
                                            sidechainInput.getMagnitude (1, position, numSamples));
    frame.sidechainPeakDb = juce::Decibels::gainToDecibels (sidechainPeak, -100.0f);

    processor.processBlock (hostBuffer, noMidi);

    for (int channel = 0; channel < mainChannels; ++channel)
        output.copyFrom (channel, position, hostBuffer, channel, 0, numSamples);

    for (size_t band = 0; band < frame.cutDb.size(); ++band)
        frame.cutDb[band] = processor.bandCutDb[band].load();

    history.frames.push_back (frame);
    position += numSamples;
    return true;
}

void OfflineRenderer::renderUntil (juce::AudioBuffer<float>& output, int endSample)
{
    while (position < juce::jmin (endSample, getLength()))
        renderNextBlock (output);
}

juce::AudioBuffer<float> renderWhole (VornikGougeProcessor& processor, double sampleRate,
                                      const juce::AudioBuffer<float>& mainStereo,
                                      const juce::AudioBuffer<float>& sidechainStereo, CutHistory* history,
                                      int preRollSamples)
{
    juce::AudioBuffer<float> output (2, mainStereo.getNumSamples());
    OfflineRenderer renderer (processor, sampleRate, mainStereo, sidechainStereo, preRollSamples);
    renderer.renderUntil (output, renderer.getLength());

    if (history != nullptr)
        *history = renderer.getHistory();

    return output;
}
} // namespace gouge::render
