#include "EditorTestAccess.h"
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
using Access = VornikGougeEditorTestAccess;

class EditorBindingTest : public editortest::OpenEditor
{
protected:
    float rawValue (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
};

// A value inside every float parameter's range, away from its default.
const std::pair<const char*, float> newValues[] = {
    {ParameterIds::amount, 35.0f},   {ParameterIds::scGain, -7.5f},   {ParameterIds::attack, 40.0f},
    {ParameterIds::release, 420.0f}, {ParameterIds::lowFreq, 300.0f}, {ParameterIds::highFreq, 6000.0f},
    {ParameterIds::smooth, 70.0f},   {ParameterIds::mix, 55.0f},      {ParameterIds::outputTrim, -6.0f},
};
} // namespace

TEST_F (EditorBindingTest, EveryControlShowsTheCurrentParameterValueWhenTheEditorOpens)
{
    editor.reset();
    for (const auto& [id, value] : newValues)
        setParameter (id, value);
    parameter (ParameterIds::bypass).setValueNotifyingHost (1.0f);

    editor = std::make_unique<VornikGougeEditor> (processor);

    for (const auto& [id, value] : newValues)
        EXPECT_NEAR (Access::knobFor (*editor, id).getValue(), value, 1.0e-3) << id;
    EXPECT_TRUE (Access::bypassButton (*editor).getToggleState());
}

TEST_F (EditorBindingTest, MovingAControlChangesItsParameter)
{
    for (const auto& [id, value] : newValues)
    {
        Access::knobFor (*editor, id).setValue (value, juce::sendNotificationSync);
        EXPECT_NEAR (rawValue (id), value, 1.0e-3) << id;
    }

    Access::bypassButton (*editor).setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (rawValue (ParameterIds::bypass), 1.0f);
}

TEST_F (EditorBindingTest, DraggingAKnobUpInTheWindowRaisesItsParameter)
{
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& amount = Access::knobFor (*editor, ParameterIds::amount);
    const auto before = rawValue (ParameterIds::amount);
    const auto centre = amount.getLocalBounds().toFloat().withTrimmedBottom (16.0f).getCentre();

    editortest::sendMouse (amount, centre, {});
    for (int step = 0; step <= 10; ++step)
        editortest::sendMouse (amount, centre.translated (0.0f, -4.0f * (float)step),
                               juce::ModifierKeys::leftButtonModifier);
    editortest::sendMouse (amount, centre.translated (0.0f, -40.0f), {});

    EXPECT_GT (rawValue (ParameterIds::amount), before + 1.0f);
    EXPECT_NEAR (amount.getValue(), rawValue (ParameterIds::amount), 1.0e-3);
    editor->removeFromDesktop();
}

TEST_F (EditorBindingTest, AHostSettingParametersFromItsOwnThreadMovesTheControls)
{
    std::thread host (
        [this]
        {
            for (const auto& [id, value] : newValues)
                setParameter (id, value);
            parameter (ParameterIds::bypass).setValueNotifyingHost (1.0f);
        });
    host.join();

    for (const auto& [id, value] : newValues)
    {
        auto& slider = Access::knobFor (*editor, id);
        EXPECT_TRUE (editortest::pumpMessagesUntil ([&slider, value = value]
                                                    { return std::abs (slider.getValue() - value) < 1.0e-3; }))
            << id << " shows " << slider.getValue();
    }
    EXPECT_TRUE (editortest::pumpMessagesUntil ([this] { return Access::bypassButton (*editor).getToggleState(); }));
}

TEST_F (EditorBindingTest, RestoringAStateMovesTheControls)
{
    VornikGougeProcessor source;
    for (const auto& [id, value] : newValues)
    {
        auto& sourceParameter = *source.parameters.getParameter (id);
        sourceParameter.setValueNotifyingHost (sourceParameter.convertTo0to1 (value));
    }
    juce::MemoryBlock state;
    source.getStateInformation (state);

    processor.setStateInformation (state.getData(), (int)state.getSize());

    for (const auto& [id, value] : newValues)
    {
        auto& slider = Access::knobFor (*editor, id);
        EXPECT_TRUE (editortest::pumpMessagesUntil ([&slider, value = value]
                                                    { return std::abs (slider.getValue() - value) < 1.0e-3; }))
            << id << " shows " << slider.getValue();
    }
}
