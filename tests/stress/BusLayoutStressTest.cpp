// Every combination of mono, stereo and disabled for the main input, the sidechain and the
// output, offered to the shipped plug-in through a VST3 host.
#include "CheckedProcess.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace gouge::stress;

juce::String describe (const juce::AudioChannelSet& set)
{
    return set.isDisabled() ? "disabled" : set.getDescription();
}

// Canary samples after every channel's end and a whole canary channel after the last:
// the host hands the plug-in exactly numChannels x numSamples, nothing may be written past it.
struct CanaryBuffer
{
    static constexpr int canarySamples = 64;
    static constexpr float canary = 0.123456789f;

    CanaryBuffer (int numChannels, int numSamples)
        : storage (numChannels + 1, numSamples + canarySamples)
        , channels (numChannels)
        , samples (numSamples)
    {
        storage.clear();
        for (int channel = 0; channel <= numChannels; ++channel)
            for (int i = channel < numChannels ? numSamples : 0; i < storage.getNumSamples(); ++i)
                storage.setSample (channel, i, canary);
    }

    juce::AudioBuffer<float> view() { return {storage.getArrayOfWritePointers(), channels, samples}; }

    bool canariesIntact() const
    {
        for (int channel = 0; channel <= channels; ++channel)
            for (int i = channel < channels ? samples : 0; i < storage.getNumSamples(); ++i)
                if (storage.getSample (channel, i) != canary)
                    return false;
        return true;
    }

    juce::AudioBuffer<float> storage;
    int channels, samples;
};

TEST (StressLayouts, EveryMonoStereoDisabledCombinationIsDecidedAndHonoured)
{
    HostedPlugin plugin;
    ASSERT_TRUE (plugin.isLoaded()) << plugin.getLoadError();
    auto& instance = plugin.get();
    ASSERT_EQ (instance.getBusCount (true), 2);
    ASSERT_EQ (instance.getBusCount (false), 1);

    const juce::AudioChannelSet sets[] = {juce::AudioChannelSet::disabled(), juce::AudioChannelSet::mono(),
                                          juce::AudioChannelSet::stereo()};
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    int tried = 0, accepted = 0;

    for (int pass = 0; pass < 2; ++pass) // the second pass: refused layouts stay refused
    {
        for (const auto& mainIn : sets)
            for (const auto& sidechain : sets)
                for (const auto& mainOut : sets)
                {
                    const auto name = "in " + describe (mainIn) + ", sidechain " + describe (sidechain) + ", out " +
                                      describe (mainOut);
                    auto layout = instance.getBusesLayout();
                    layout.inputBuses.getReference (0) = mainIn;
                    layout.inputBuses.getReference (1) = sidechain;
                    layout.outputBuses.getReference (0) = mainOut;

                    const bool shouldAccept =
                        mainIn == stereo && mainOut == stereo && (sidechain.isDisabled() || sidechain == stereo);
                    const bool hasMono = mainIn == mono || sidechain == mono || mainOut == mono;
                    const auto before = instance.getBusesLayout();
                    const bool hostAccepted = instance.setBusesLayout (layout);
                    ++tried;

                    // Speaker arrangements reach the plug-in at once, so for them its answer is the host's.
                    // A disabled main bus keeps its stereo arrangement: VST3 lets a host switch any bus
                    // off, and the plug-in's framework wrapper then keeps the processor's bus on, feeding
                    // it silence; such a layout is taken and must process safely.
                    if (shouldAccept || hasMono)
                        EXPECT_EQ (hostAccepted, shouldAccept) << name;

                    if (! hostAccepted)
                    {
                        EXPECT_TRUE (instance.getBusesLayout() == before)
                            << name << ": a refused layout changed the buses";
                        continue;
                    }

                    // Whatever the host went on with must process safely.
                    ++accepted;
                    EXPECT_TRUE (instance.getBusesLayout() == layout) << name;

                    instance.prepareToPlay (48000.0, 256);
                    const int numChannels =
                        juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
                    for (int blockIndex = 0; blockIndex < 40; ++blockIndex)
                    {
                        const int numSamples = blockIndex % 2 == 0 ? 256 : 1 + blockIndex * 5;
                        CanaryBuffer block (numChannels, numSamples);
                        auto view = block.view();
                        fillInputs (view, numSamples, 48000.0, blockIndex * 256, numChannels >= 4);
                        if (! processChecked (plugin, view, name.toStdString()))
                            break;
                        ASSERT_TRUE (block.canariesIntact()) << name << ": written past the buffer";
                    }
                    instance.releaseResources();
                }
    }

    std::cout << "[ layouts ] " << tried << " layouts offered, " << accepted << " taken by the host and processed\n";
}
} // namespace
