#pragma once

#include "engine/DisplayFrame.h"
#include "run/CutHistory.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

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

/** The display frames an editor open during a render would take: one each editor tick (33 ms of
    audio), read after the block that reaches the tick, and the last half second of them kept (more
    than the meters and the display remember: each shows the latest frame). keepMoment copies the
    recent frames and one taken at that moment aside, for a picture of the editor after the render. */
class DisplayFrameTrail
{
public:
    static constexpr int tickMs = 33;
    static constexpr double recentSeconds = 0.5;

    DisplayFrameTrail (VornikGougeProcessor& processor, double sampleRate);

    /** After each block, position its end: a frame for every tick the block reached. */
    void afterBlock (std::int64_t position);

    /** The recent frames and one taken now, in order, kept as the moment ending at position
        (replacing a moment kept before). */
    void keepMoment (std::int64_t position);

    const std::vector<gouge::DisplayFrame>& getMomentFrames() const noexcept { return moment; }
    int getSamplesPerTick() const noexcept { return samplesPerTick; }

private:
    VornikGougeProcessor& processor;
    int samplesPerTick;
    std::int64_t nextTick;
    std::vector<gouge::DisplayFrame> recent; // a ring: the oldest at next, once full
    size_t next = 0;
    size_t held = 0;
    std::vector<gouge::DisplayFrame> moment;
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

    /** Frames taken after each block from now on (none when null); the trail must outlive the renderer. */
    void setDisplayFrameTrail (DisplayFrameTrail* trailToFeed) noexcept { trail = trailToFeed; }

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
    DisplayFrameTrail* trail = nullptr;
    std::int64_t position = 0;
    bool failed = false;
};

/** Renders the whole of mainStereo against sidechainStereo; the result has the inputs' length. */
juce::AudioBuffer<float> renderWhole (VornikGougeProcessor& processor, double sampleRate,
                                      const juce::AudioBuffer<float>& mainStereo,
                                      const juce::AudioBuffer<float>& sidechainStereo, CutHistory* history = nullptr,
                                      int preRollSamples = 0);
} // namespace gouge::render
