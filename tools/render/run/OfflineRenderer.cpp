/*
 * Pulls input through the processor one block at a time. The constructor prepares the processor
 * and runs the pre-roll; each renderNextBlock then fills the four-channel block from the input,
 * measures the sidechain, processes the block in place, copies the published cuts and feeds the
 * trail. The block and its cuts last only until the next call, so a caller that wants them takes
 * them in between, as renderWhole does.
 */
#include "run/OfflineRenderer.h"

#include "engine/VornikGougeProcessor.h"

#include <cmath>

namespace gouge::render
{
namespace
{
constexpr int mainChannels = 2;
constexpr int sidechainChannels = 2;
} // namespace

BufferRenderInput::BufferRenderInput (const juce::AudioBuffer<float>& mainStereo,
                                      const juce::AudioBuffer<float>& sidechainStereo)
    : main (mainStereo)
    , sidechain (sidechainStereo)
{
    // The length is taken from main alone, so a shorter sidechain would be read past its end.
    jassert (mainStereo.getNumChannels() == 2 && sidechainStereo.getNumChannels() == 2);
    jassert (mainStereo.getNumSamples() == sidechainStereo.getNumSamples());
}

bool BufferRenderInput::readNext (juce::AudioBuffer<float>& block, int numSamples)
{
    for (int channel = 0; channel < mainChannels; ++channel)
        block.copyFrom (channel, 0, main, channel, position, numSamples);
    for (int channel = 0; channel < sidechainChannels; ++channel)
        block.copyFrom (mainChannels + channel, 0, sidechain, channel, position, numSamples);

    position += numSamples;
    return true;
}

// At 48000 Hz a tick is 1584 samples and the ring holds 16 frames (500 / 33, rounded up). The
// first tick falls one tick into the render, not at 0.
DisplayFrameTrail::DisplayFrameTrail (VornikGougeProcessor& processorToRead, double sampleRate)
    : processor (processorToRead)
    , samplesPerTick (juce::jmax (1, juce::roundToInt (sampleRate * tickMs / 1000.0)))
    , nextTick (samplesPerTick)
    , recent ((size_t)std::ceil (recentSeconds * 1000.0 / tickMs))
{
    moment.reserve (recent.size() + 1); // a moment kept again and again takes no new memory
}

void DisplayFrameTrail::afterBlock (std::int64_t position)
{
    // A block may reach no tick or several. With 512-sample blocks and a tick of 1584, the first
    // frame is taken after the fourth block, at 2048, but is still asked for at 1584.
    for (; nextTick <= position; nextTick += samplesPerTick)
    {
        recent[next] = processor.takeDisplayFrame (nextTick);
        next = (next + 1) % recent.size();
        held = juce::jmin (held + 1, recent.size());
    }
}

void DisplayFrameTrail::keepMoment (std::int64_t position)
{
    moment.clear();
    // Adding the size before subtracting held keeps the unsigned index from wrapping below zero.
    // With 3 of 16 held and next at 3, the copy starts at slot 0; once full, it starts at next.
    for (size_t i = 0; i < held; ++i)
        moment.push_back (recent[(next + recent.size() - held + i) % recent.size()]);
    moment.push_back (processor.takeDisplayFrame (position));
}

OfflineRenderer::OfflineRenderer (VornikGougeProcessor& processorToDrive, double sampleRate, RenderInput& source,
                                  int preRollSamples)
    : processor (processorToDrive)
    , input (source)
    , block (mainChannels + sidechainChannels, blockSize)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    [[maybe_unused]] const bool accepted = processor.setBusesLayout (layout);
    jassert (accepted);

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    runPreRoll (preRollSamples);
}

// Neither position, the cuts nor the trail move here, so the files still start at sample 0. 1000
// samples run as 512 and 488.
void OfflineRenderer::runPreRoll (int numSamples)
{
    for (int done = 0; done < numSamples;)
    {
        const int blockSamples = juce::jmin (blockSize, numSamples - done);
        block.setSize (mainChannels + sidechainChannels, blockSamples, false, false, true);
        // Needed on each pass, since processBlock leaves its output in the block.
        block.clear();
        processor.processBlock (block, noMidi);
        done += blockSamples;
    }
}

bool OfflineRenderer::renderNextBlock()
{
    if (isFinished() || failed)
        return false;

    // The last block may be short: 1200 samples render as 512, 512 and 176.
    const int numSamples = (int)juce::jmin ((std::int64_t)blockSize, getLength() - position);
    block.setSize (mainChannels + sidechainChannels, numSamples, false, false, true);

    if (! input.readNext (block, numSamples))
    {
        failed = true;
        return false;
    }

    // Measured before processBlock, which works in place on this buffer.
    const float sidechainPeak = juce::jmax (block.getMagnitude (mainChannels, 0, numSamples),
                                            block.getMagnitude (mainChannels + 1, 0, numSamples));
    cuts.sidechainPeakDb = juce::Decibels::gainToDecibels (sidechainPeak, -100.0f);

    processor.processBlock (block, noMidi);

    for (size_t band = 0; band < cuts.cutDb.size(); ++band)
        cuts.cutDb[band] = processor.bandCutDb[band].load();

    position += numSamples;
    if (trail != nullptr)
        trail->afterBlock (position);
    return true;
}

// Blocks stay whole, so an endSample of 1000 stops at 1024. A failed read also ends the loop;
// hasFailed() tells the two apart.
void OfflineRenderer::renderUntil (std::int64_t endSample)
{
    while (position < juce::jmin (endSample, getLength()) && renderNextBlock())
    {
    }
}

void OfflineRenderer::appendLastBlockTo (juce::AudioBuffer<float>& output, CutHistory* history) const
{
    const int numSamples = block.getNumSamples();
    // position already stands at the block's end. Call this once after each successful
    // renderNextBlock, or the cuts are appended twice.
    const auto start = (int)(position - numSamples);
    for (int channel = 0; channel < mainChannels; ++channel)
        output.copyFrom (channel, start, block, channel, 0, numSamples);

    if (history != nullptr)
        history->frames.push_back (cuts);
}

juce::AudioBuffer<float> renderWhole (VornikGougeProcessor& processor, double sampleRate,
                                      const juce::AudioBuffer<float>& mainStereo,
                                      const juce::AudioBuffer<float>& sidechainStereo, CutHistory* history,
                                      int preRollSamples)
{
    juce::AudioBuffer<float> output (2, mainStereo.getNumSamples());
    BufferRenderInput input (mainStereo, sidechainStereo);
    OfflineRenderer renderer (processor, sampleRate, input, preRollSamples);

    // Drops frames from an earlier render. A short last block still counts as a full frame, so
    // 1200 samples give three frames, lasting 1536 samples.
    if (history != nullptr)
        *history = CutHistory{OfflineRenderer::blockSize / sampleRate, {}};

    while (renderer.renderNextBlock())
        renderer.appendLastBlockTo (output, history);

    return output;
}
} // namespace gouge::render
