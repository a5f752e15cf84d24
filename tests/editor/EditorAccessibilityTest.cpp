// What a screen reader meets in the editor: the order, roles and titles of the tree, the sliders'
// values with their units, the tips as help in the language set, and the controls driven through
// the accessibility interfaces as UI Automation and VoiceOver drive them.

#include "EditorAccessTestSupport.h"

#include "editor/TipTexts.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
using Access = VornikGougeEditorTestAccess;
using Role = juce::AccessibilityRole;

class EditorAccessibilityTest : public editortest::EditorInWindow
{
protected:
    juce::AccessibilityHandler& handlerOf (juce::Component& component)
    {
        auto* handler = component.getAccessibilityHandler();
        EXPECT_NE (handler, nullptr);
        return *handler;
    }

    /** Every node under the editor, depth first, as a screen reader walks them. */
    std::vector<juce::AccessibilityHandler*> walkTree()
    {
        std::vector<juce::AccessibilityHandler*> nodes;
        const std::function<void (juce::AccessibilityHandler&)> visit = [&] (juce::AccessibilityHandler& node)
        {
            for (auto* child : node.getChildren())
            {
                nodes.push_back (child);
                visit (*child);
            }
        };
        visit (handlerOf (*editor));
        return nodes;
    }

    juce::String spokenValue (const char* id)
    {
        auto* value = handlerOf (Access::knobFor (*editor, id)).getValueInterface();
        return value != nullptr ? value->getCurrentValueAsString() : juce::String ("(no value)");
    }
};

juce::String roleName (Role role)
{
    const std::pair<Role, const char*> names[] = {
        {Role::button, "button"},   {Role::toggleButton, "toggleButton"},
        {Role::slider, "slider"},   {Role::staticText, "staticText"},
        {Role::label, "label"},     {Role::editableText, "editableText"},
        {Role::group, "group"},     {Role::unspecified, "unspecified"},
        {Role::ignored, "ignored"},
    };

    for (const auto& [known, name] : names)
        if (known == role)
            return name;

    return "role " + juce::String ((int)role);
}
} // namespace

TEST_F (EditorAccessibilityTest, TheTreeReadsInOrderWithARoleAndATitleForEveryNode)
{
    EXPECT_EQ (handlerOf (*editor).getTitle(), "Vornik Gouge");

    const juce::StringArray expected{
        "toggleButton: Bypass",
        "staticText: Spectrum: no sidechain",
        "slider: Amount",
        "slider: Sidechain Gain",
        "slider: Mix",
        "slider: Attack",
        "slider: Release",
        "slider: Smooth",
        "slider: Low Freq",
        "slider: High Freq",
        "label: " + Access::helpLabel (*editor).getText(),
        "slider: Output",
        "staticText: Output peak: silence",
        "button: Tip language: English",
    };

    juce::StringArray read;
    for (auto* node : walkTree())
    {
        EXPECT_TRUE (node->getTitle().trim().isNotEmpty()) << "an untitled " << roleName (node->getRole());
        read.add (roleName (node->getRole()) + ": " + node->getTitle());
    }

    EXPECT_EQ (read.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST_F (EditorAccessibilityTest, TheCaptionsTheOutputLabelTheNeedleAndTheResizeCornerAreHidden)
{
    std::vector<juce::Component*> hidden{&Access::outputLabel (*editor), &Access::vuArc (*editor),
                                         editor->resizableCorner.get()};
    for (const auto& knob : Access::knobs (*editor))
        hidden.push_back (&knob.caption);

    for (auto* component : hidden)
    {
        ASSERT_NE (component, nullptr);
        EXPECT_EQ (component->getAccessibilityHandler(), nullptr) << component->getTitle();
    }
}

TEST_F (EditorAccessibilityTest, SlidersSayTheirValuesWithTheParametersUnits)
{
    const struct
    {
        const char* id;
        float value;
        const char* spoken;
    } cases[] = {
        {ParameterIds::amount, 60.0f, "60.0 %"},      {ParameterIds::release, 150.0f, "150 ms"},
        {ParameterIds::outputTrim, -3.5f, "-3.5 dB"}, {ParameterIds::lowFreq, 1200.0f, "1200 Hz"},
        {ParameterIds::attack, 0.1f, "0.1 ms"},       {ParameterIds::highFreq, 20000.0f, "20000 Hz"},
        {ParameterIds::scGain, -24.0f, "-24.0 dB"},   {ParameterIds::mix, 0.0f, "0.0 %"},
    };

    for (const auto& c : cases)
    {
        setParameter (c.id, c.value);
        EXPECT_EQ (spokenValue (c.id), c.spoken) << c.id;
    }

    // The text box under each knob keeps the bare number it showed before.
    EXPECT_EQ (Access::knobFor (*editor, ParameterIds::amount).getTextFromValue (60.0), "60.0");
}

TEST_F (EditorAccessibilityTest, AScreenReaderSetsASliderAsOneGestureByNumberOrByText)
{
    auto& amount = Access::knobFor (*editor, ParameterIds::amount);
    auto* value = handlerOf (amount).getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getRange().getMinimumValue(), 0.0);
    EXPECT_EQ (value->getRange().getMaximumValue(), 100.0);
    EXPECT_NEAR (value->getRange().getInterval(), 0.1, 1.0e-6);

    {
        editortest::GestureCounter gestures (parameter (ParameterIds::amount));
        value->setValue (75.0);
        EXPECT_EQ (value->getCurrentValueAsString(), "75.0 %");
        EXPECT_NEAR (rawValue (ParameterIds::amount), 75.0f, 1.0e-4f);
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
    }

    editortest::GestureCounter gestures (parameter (ParameterIds::release));
    handlerOf (Access::knobFor (*editor, ParameterIds::release)).getValueInterface()->setValueAsString ("320 ms");
    EXPECT_NEAR (rawValue (ParameterIds::release), 320.0f, 1.0e-4f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (EditorAccessibilityTest, HelpIsTheTipInTheLanguageSetWhileTitlesStayEnglish)
{
    auto& langSwitch = Access::tooltips (*editor).langSwitch;
    auto& amount = Access::knobFor (*editor, ParameterIds::amount);
    const auto amountTip = gouge::describeParameter (ParameterIds::amount).tip;
    EXPECT_EQ (handlerOf (amount).getHelp(), juce::String::fromUTF8 (amountTip.english));
    EXPECT_EQ (handlerOf (Access::bypassButton (*editor)).getHelp(), juce::String::fromUTF8 (TipTexts::bypass.english));
    EXPECT_EQ (handlerOf (Access::display (*editor)).getHelp(),
               juce::String::fromUTF8 (TipTexts::spectrumDisplay.english));

    // The switch pressed as UI Automation's Invoke presses it.
    ASSERT_TRUE (handlerOf (langSwitch).getActions().invoke (juce::AccessibilityActionType::press));
    ASSERT_TRUE (editortest::pumpMessagesUntil ([&] { return langSwitch.getLanguage() == 1; }));

    EXPECT_EQ (handlerOf (langSwitch).getTitle(), "Tip language: Spanish");
    EXPECT_EQ (handlerOf (amount).getHelp(), juce::String::fromUTF8 (amountTip.spanish));
    EXPECT_EQ (handlerOf (amount).getTitle(), "Amount");
    EXPECT_EQ (handlerOf (Access::outputSlider (*editor)).getHelp(),
               juce::String::fromUTF8 (TipTexts::outputTrim.spanish));
}

TEST_F (EditorAccessibilityTest, BypassIsAToggleThatReportsItsStateAndTogglesAsOneGesture)
{
    auto& bypass = Access::bypassButton (*editor);
    auto& handler = handlerOf (bypass);
    EXPECT_TRUE (handler.getCurrentState().isCheckable());
    EXPECT_FALSE (handler.getCurrentState().isChecked());

    editortest::GestureCounter gestures (parameter (ParameterIds::bypass));
    ASSERT_TRUE (handler.getActions().invoke (juce::AccessibilityActionType::toggle));

    EXPECT_TRUE (handler.getCurrentState().isChecked());
    EXPECT_EQ (rawValue (ParameterIds::bypass), 1.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    // A host that switches it back is heard too.
    parameter (ParameterIds::bypass).setValueNotifyingHost (0.0f);
    EXPECT_TRUE (editortest::pumpMessagesUntil ([&] { return ! handler.getCurrentState().isChecked(); }));
}

TEST_F (EditorAccessibilityTest, TheDisplayAndTheMeterAreReadFromTheValuesLastShown)
{
    auto& display = Access::display (*editor);
    auto& meter = Access::ladderMeter (*editor);

    display.sidechainActive = true;
    EXPECT_EQ (handlerOf (display).getTitle(), "Spectrum: no cut");

    display.bandCutDb[18] = 6.34f;
    EXPECT_EQ (handlerOf (display).getTitle(), "Spectrum: largest cut 6.3 dB at 1.1 kHz");

    meter.show (-12.04f);
    EXPECT_EQ (handlerOf (meter).getTitle(), "Output peak: -12.0 dB");
}
