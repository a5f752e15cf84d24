#include "support/ProcessorReference.h"

#include "engine/VornikGougeProcessor.h"
#include "run/OfflineRenderer.h"

namespace gouge::hosttest
{
namespace
{
void setParameter (VornikGougeProcessor& processor, const ParameterValue& parameter)
{
    auto* ranged = processor.parameters.getParameter (parameter.id);
    jassert (ranged != nullptr);
    ranged->setValueNotifyingHost (ranged->convertTo0to1 (parameter.value));
}

juce::AudioBuffer<float> toBuffer (const Stereo& signal)
{
    juce::AudioBuffer<float> buffer (2, (int)signal.size());
    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom (channel, 0, signal.channel (channel).data(), (int)signal.size());
    return buffer;
}

Stereo toStereo (const juce::AudioBuffer<float>& buffer)
{
    Stereo signal ((size_t)buffer.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        std::copy_n (buffer.getReadPointer (channel), buffer.getNumSamples(), signal.channel (channel).begin());
    return signal;
}
} // namespace

Stereo processDirectly (const Schedule& run, const Stereo& main, const Stereo* sidechain)
{
    VornikGougeProcessor processor;
    processor.enableAllBuses();

    if (sidechain == nullptr)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
        [[maybe_unused]] const bool accepted = processor.setBusesLayout (layout);
        jassert (accepted);
    }

    for (const auto& parameter : run.beforeActivation)
        setParameter (processor, parameter);

    const auto longest = (int)run.blocks.longest();
    processor.setRateAndBufferSizeDetails (run.sampleRate, longest);
    processor.prepareToPlay (run.sampleRate, longest);

    Stereo output (main.size());
    juce::MidiBuffer midi;
    auto nextChange = run.changes.begin();

    run.blocks.forEachBlock (
        main.size(),
        [&] (size_t start, uint32_t length)
        {
            for (; nextChange != run.changes.end() && nextChange->atSample <= start; ++nextChange)
                setParameter (processor, nextChange->parameter);

            const bool withSidechain = sidechain != nullptr && start < run.sidechainUntil;
            juce::AudioBuffer<float> block (withSidechain ? 4 : 2, (int)length);

            for (int channel = 0; channel < 2; ++channel)
            {
                block.copyFrom (channel, 0, main.channel (channel).data() + start, (int)length);
                if (withSidechain)
                    block.copyFrom (2 + channel, 0, sidechain->channel (channel).data() + start, (int)length);
            }

            processor.processBlock (block, midi);

            for (int channel = 0; channel < 2; ++channel)
                std::copy_n (block.getReadPointer (channel), length, output.channel (channel).begin() + (long)start);
        });

    return output;
}

Stereo renderOffline (double sampleRate, const Stereo& main, const Stereo& sidechain,
                      const std::vector<ParameterValue>& parameters)
{
    VornikGougeProcessor processor;
    for (const auto& parameter : parameters)
        setParameter (processor, parameter);

    const auto mainBuffer = toBuffer (main);
    const auto sidechainBuffer = toBuffer (sidechain);
    return toStereo (render::renderWhole (processor, sampleRate, mainBuffer, sidechainBuffer));
}
} // namespace gouge::hosttest
