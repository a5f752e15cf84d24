#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** A knob or fader bound to one parameter, played from the keyboard as well as the mouse, that tells a
    screen reader its value with the parameter's unit ("60.0 %", "150 ms").

    Keys while it has keyboard focus: arrows move 1 % of the travel (at least one step of the
    parameter), Shift with an arrow one step, Page Up and Page Down 10 %, Home and End the ends, Delete
    the default, Enter opens the value entry. Each key press is one gesture, so a host records one undo
    step for it. Other keys go on to the host. */
class ParameterSlider final : public juce::Slider
{
public:
    explicit ParameterSlider (juce::RangedAudioParameter& parameterShown);

    bool keyPressed (const juce::KeyPress& key) override;

    /** The value as the parameter writes it, with its unit: what a screen reader says. */
    juce::String getSpokenValue (double value) const;

    /** Sets the value as one gesture, as the keys and a screen reader do. */
    void setValueAsGesture (double newValue);

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

protected:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    /** Opens the text box under the knob for typing a value; closing it brings the keyboard back here. */
    void openValueEntry();

    /** The value a key leads to from the current one; none for a key this slider does not use. */
    std::optional<double> valueForKey (const juce::KeyPress& key);
    double stepByTravel (double fraction);
    double stepByInterval (int steps);

    juce::RangedAudioParameter& parameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};
