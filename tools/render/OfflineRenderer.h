#pragma once

#include "CutHistory.h"

#include <juce_audio_basics/juce_audio_basics.h>

class VornikGougeProcessor;

namespace gouge::render
{
/** Drives the plug-in's processor over whole buffers the way a host does: stereo main
    and stereo sidechain buses, fixed-size blocks, and the snapshot read after each block. */
class OfflineRenderer
{
public:
    static constexpr int blockSize = 512;

    /** Enables the sidechain bus and prepares the processor; both inputs are stereo at sampleRate
        and of the same length. The buffers must outlive the renderer. A pre-roll runs that many
        samples of silence on both inputs through the processor first and drops the output, as a
        host does before an export; it moves the control tick's phase against the files. */
    OfflineRenderer (VornikGougeProcessor& processor, double sampleRate, const juce::AudioBuffer<float>& mainStereo,
                     const juce::AudioBuffer<float>& sidechainStereo, int preRollSamples = 0);

    /** Processes the next block into output (stereo, the inputs' length); false once all is done. */
    bool renderNextBlock (juce::AudioBuffer<float>& output);

    /** Renders every block that starts before endSample. */
    void renderUntil (juce::AudioBuffer<float>& output, int endSample);

    int getPosition() const noexcept { return position; }
    int getLength() const noexcept { return mainInput.getNumSamples(); }
    bool isFinished() const noexcept { return position >= getLength(); }
    const CutHistory& getHistory() const noexcept { return history; }

private:
    void runPreRoll (int numSamples);

    VornikGougeProcessor& processor;
    const juce::AudioBuffer<float>& mainInput;
    const juce::AudioBuffer<float>& sidechainInput;
    juce::AudioBuffer<float> hostBuffer;
    juce::MidiBuffer noMidi;
    CutHistory history;
    int position = 0;
};

/** Renders the whole of mainStereo against sidechainStereo; the result has the inputs' length. */
juce::AudioBuffer<float> renderWhole (VornikGougeProcessor& processor, double sampleRate,
                                      const juce::AudioBuffer<float>& mainStereo,
                                      const juce::AudioBuffer<float>& sidechainStereo, CutHistory* history = nullptr,
                                      int preRollSamples = 0);
} // namespace gouge::render
