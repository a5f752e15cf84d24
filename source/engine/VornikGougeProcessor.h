#pragma once

#include "engine/DisplayFrame.h"
#include "engine/ParameterTable.h"
#include "engine/dsp/BandEngine.h"
#include "engine/dsp/PeakHold.h"

#include <clap-juce-extensions/clap-juce-extensions.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** How a parameter's value reads as text. CLAP has no unit field, so the CLAP's texts carry the
    unit; the other formats show the unit beside the text themselves. */
enum class ParameterText
{
    numberOnly, // "60.0"
    withUnit    // "60.0 %"
};

/** The object the host drives: buses, parameters, the engine, the output trim and
    the snapshot of atomics that the editor reads on its timer. clap_properties tells it whether
    it was made by the CLAP wrapper (is_clap, set before the parameters are made). CheckedStateRestore
    lets the wrappers tell the host whether a state loaded. */
class VornikGougeProcessor final : public juce::AudioProcessor,
                                   public clap_juce_extensions::clap_properties,
                                   public juce::CheckedStateRestore
{
public:
    VornikGougeProcessor();
    ~VornikGougeProcessor() override = default;

    static juce::AudioProcessorValueTreeState::ParameterLayout
    createParameterLayout (ParameterText text = ParameterText::numberOnly);

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Restores a saved state; false, with every parameter as it was, when the block is not one of
        ours: too short or too long, not the framework's format, not well-formed XML, or naming none
        of our parameters (another plug-in's state). */
    bool restoreState (const void* data, int sizeInBytes) override;
    /** What a wrapper reads of a host's state stream at most: twice the largest block the state
        check accepts (StateTextGuard::maxStateBytes), so room for a wrapper's own data beside it. */
    size_t getLargestStateSize() const noexcept override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState parameters;

    // Engine snapshot: written by the audio thread after each block, read by the editor's timer.
    std::array<std::atomic<float>, gouge::numBands> bandLevelDb;
    std::array<std::atomic<float>, gouge::numBands> bandCutDb;
    std::atomic<bool> sidechainActive{false};
    // The output's peak (dB, floor -100): the largest block peak since the editor last took it.
    gouge::PeakHold outputPeakDb;

    /** The snapshot as the editor shows it, read once (the editor's thread): the output peak is
        taken, so the next frame holds the peak since this one. samplePosition is stored as given. */
    gouge::DisplayFrame takeDisplayFrame (std::int64_t samplePosition = 0) noexcept;

private:
    static constexpr std::size_t parameterCount = gouge::parameterTable.size();
    static constexpr double peakHoldSeconds = 0.5;

    static float trimGainFor (float trimDb) noexcept;
    void publishPeak (const juce::AudioBuffer<float>& mainBus, int numSamples) noexcept;

    gouge::BandEngine engine;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain{1.0f};

    // Raw-value atomics of the parameter tree, looked up once, in the parameter table's order.
    std::array<std::atomic<float>*, parameterCount> rawValues{};
    std::atomic<float>* outputTrimValue = nullptr;
    std::atomic<float>* bypassValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornikGougeProcessor)
};
