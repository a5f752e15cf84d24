#pragma once

#include "run/CutHistory.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

class VornikGougeProcessor;

namespace gouge::render
{
/** Where a render's inputs come from, block by block: the main signal and the sidechain, both
    stereo at the render's rate and of the same length. */
class RenderInput
{
public:
    virtual ~RenderInput() = default;

    virtual std::int64_t getLength() const = 0;

    /** Writes the next numSamples of main into channels 0-1 of block and of the sidechain into
        channels 2-3; false if the input could not be read. */
    virtual bool readNext (juce::AudioBuffer<float>& block, int numSamples) = 0;
};

/** Two stereo buffers in memory as a render's input; they must outlive it. */
class BufferRenderInput final : public RenderInput
{
public:
    BufferRenderInput (const juce::AudioBuffer<float>& mainStereo, const juce::AudioBuffer<float>& sidechainStereo);

    std::int64_t getLength() const override { return main.getNumSamples(); }
    bool readNext (juce::AudioBuffer<float>& block, int numSamples) override;

private:
    const juce::AudioBuffer<float>& main;
    const juce::AudioBuffer<float>& sidechain;
    int position = 0;
};

/** Drives the plug-in's processor block by block the way a host does: stereo main and stereo
    sidechain buses, fixed-size blocks, and the published cuts read after each block. Only one
    block is held at a time, so a render of any length takes the same memory. */
class OfflineRenderer
{
public:
    static constexpr int blockSize = 512;

    /** Enables the sidechain bus and prepares the processor. A pre-roll runs that many samples of
        silence on both inputs through the processor first and drops the output, as a host does
        before an export; it moves the control tick's phase against the files. */
    OfflineRenderer (VornikGougeProcessor& processor, double sampleRate, RenderInput& input, int preRollSamples = 0);

    /** Processes the next block; false once all is done or when the input could not be read
        (then hasFailed() is true). */
    bool renderNextBlock();

    /** Renders every block that starts before endSample (output dropped). */
    void renderUntil (std::int64_t endSample);

    /** The last block: its output in channels 0-1 (getNumSamples() long) and what the processor published. */
    const juce::AudioBuffer<float>& getBlockOutput() const noexcept { return block; }
    const CutFrame& getBlockCuts() const noexcept { return cuts; }

    /** Keeps the last block in a whole render held in memory: its output at its place in output
        (stereo, the input's length) and its cuts appended to history, when one is given. */
    void appendLastBlockTo (juce::AudioBuffer<float>& output, CutHistory* history) const;

    std::int64_t getPosition() const noexcept { return position; }
    std::int64_t getLength() const noexcept { return input.getLength(); }
    bool isFinished() const noexcept { return position >= getLength(); }
    bool hasFailed() const noexcept { return failed; }

private:
    void runPreRoll (int numSamples);

    VornikGougeProcessor& processor;
    RenderInput& input;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer noMidi;
    CutFrame cuts;
    std::int64_t position = 0;
    bool failed = false;
};

/** Renders the whole of mainStereo against sidechainStereo; the result has the inputs' length. */
juce::AudioBuffer<float> renderWhole (VornikGougeProcessor& processor, double sampleRate,
                                      const juce::AudioBuffer<float>& mainStereo,
                                      const juce::AudioBuffer<float>& sidechainStereo, CutHistory* history = nullptr,
                                      int preRollSamples = 0);
} // namespace gouge::render
