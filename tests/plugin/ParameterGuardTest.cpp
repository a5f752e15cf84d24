// A value that is no finite number, from a host's broken automation or a text typed into its generic
// editor, never reaches the audio, the listeners or the saved state: the last finite value stays.
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace gouge::test;

namespace
{
const float nonFiniteValues[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

/** The last value each parameter's listeners were told. */
struct LastNotifiedValue : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool) override {}
    std::vector<float> values;
};

std::vector<float> processedWithAmountSentMidway (std::optional<float> normalisedAmount)
{
    VornikGougeProcessor processor;
    enableSidechain (processor);
    processor.prepareToPlay (48000.0, 512);

    std::vector<float> output;
    for (int block = 0; block < 16; ++block)
    {
        if (block == 8 && normalisedAmount.has_value())
            processor.parameters.getParameter (ParameterIds::amount)->setValueNotifyingHost (*normalisedAmount);

        juce::AudioBuffer<float> buffer (4, 512);
        fillSine (buffer, 80.0, 48000.0, 0.5f, block * 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            output.insert (output.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + 512);
    }
    return output;
}
} // namespace

TEST (ParameterGuard, ANonFiniteValueLeavesEveryParameterItsListenersAndTheStateAsTheyWere)
{
    VornikGougeProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        parameter->setValueNotifyingHost (0.25f);
        const auto* id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID().toRawUTF8();
        const float plainBefore = parameterValue (processor, id);
        const float normalisedBefore = parameter->getValue(); // 0.25 snapped to the parameter's step

        LastNotifiedValue listener;
        parameter->addListener (&listener);
        for (const float bad : nonFiniteValues)
        {
            parameter->setValueNotifyingHost (bad);
            EXPECT_EQ (parameter->getValue(), normalisedBefore) << id << " took " << bad;
            EXPECT_EQ (parameterValue (processor, id), plainBefore) << id << " took " << bad;
        }
        parameter->removeListener (&listener);

        for (const float told : listener.values)
            EXPECT_TRUE (std::isfinite (told)) << id << ": a listener was told " << told;
    }

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto text = state.toString().toLowerCase();
    EXPECT_FALSE (text.contains ("nan") || text.contains ("inf")) << text;
}

TEST (ParameterGuard, NaNSentWhilePlayingChangesNoOutputSample)
{
    const auto untouched = processedWithAmountSentMidway ({});
    for (const float bad : nonFiniteValues)
    {
        const auto output = processedWithAmountSentMidway (bad);
        EXPECT_EQ (output, untouched) << "after " << bad;
    }
}

TEST (ParameterGuard, TextThatReadsAsNoFiniteNumberGivesNaNForTheWrappersToRefuse)
{
    VornikGougeProcessor processor;
    for (const auto& description : gouge::parameterTable)
    {
        if (description.isSwitch)
            continue;

        auto* parameter = processor.parameters.getParameter (description.id);
        for (const auto* text : {"nan", "NaN", "-nan", "inf", "-inf", "infinity", "1e999"})
            EXPECT_FALSE (std::isfinite (parameter->getValueForText (text))) << description.id << " \"" << text << "\"";

        EXPECT_FLOAT_EQ (
            parameter->convertFrom0to1 (parameter->getValueForText (juce::String (description.defaultValue))),
            description.defaultValue)
            << description.id << ": a number still reads";
    }
}
