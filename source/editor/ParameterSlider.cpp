#include "editor/ParameterSlider.h"

namespace
{
constexpr double arrowTravel = 0.01;
constexpr double pageTravel = 0.1;

/** The slider's value for a screen reader: the parameter's text and unit, the parameter's range and step. */
class SpokenValue final : public juce::AccessibilityValueInterface
{
public:
    explicit SpokenValue (ParameterSlider& sliderToRead)
        : slider (sliderToRead)
    {
    }

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return slider.getValue(); }
    void setValue (double newValue) override { slider.setValueAsGesture (newValue); }
    juce::String getCurrentValueAsString() const override { return slider.getSpokenValue (slider.getValue()); }

    void setValueAsString (const juce::String& newValue) override
    {
        // The parameter reads its own text; a trailing unit ("75 %") is ignored.
        auto& parameter = slider.getParameter();
        setValue (parameter.convertFrom0to1 (parameter.getValueForText (newValue.trim())));
    }

    AccessibleValueRange getRange() const override
    {
        return {{slider.getMinimum(), slider.getMaximum()}, slider.getInterval()};
    }

private:
    ParameterSlider& slider;
};

class ParameterSliderAccessibility final : public juce::AccessibilityHandler
{
public:
    explicit ParameterSliderAccessibility (ParameterSlider& sliderToWrap)
        : AccessibilityHandler (sliderToWrap, juce::AccessibilityRole::slider, juce::AccessibilityActions{},
                                Interfaces{std::make_unique<SpokenValue> (sliderToWrap)})
        , slider (sliderToWrap)
    {
    }

    // The hover tip, in the language the tips are set to.
    juce::String getHelp() const override { return slider.getTooltip(); }

private:
    ParameterSlider& slider;
};
} // namespace

ParameterSlider::ParameterSlider (juce::RangedAudioParameter& parameterShown)
    : parameter (parameterShown)
{
    setWantsKeyboardFocus (true);
    // Only Tab brings the keyboard here: a click leaves the host its keys, Space for play among them.
    setMouseClickGrabsKeyboardFocus (false);
}

juce::String ParameterSlider::getSpokenValue (double value) const
{
    const auto text = parameter.getText (parameter.convertTo0to1 (static_cast<float> (value)), 0);
    const auto unit = parameter.getLabel();
    return unit.isEmpty() ? text : text + " " + unit;
}

double ParameterSlider::stepByInterval (int steps)
{
    const auto interval = getInterval() > 0.0 ? getInterval() : (getMaximum() - getMinimum()) / 100.0;
    return juce::jlimit (getMinimum(), getMaximum(), getValue() + steps * interval);
}

double ParameterSlider::stepByTravel (double fraction)
{
    const auto position = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()) + fraction);
    const auto target = getNormalisableRange().snapToLegalValue (proportionOfLengthToValue (position));

    // Where the skew crowds the values (the low end of a frequency), a share of the travel can round
    // back to the value itself: the key then moves one step, so it never does nothing.
    if (juce::approximatelyEqual (target, getValue()))
        return stepByInterval (fraction > 0.0 ? 1 : -1);

    return target;
}

std::optional<double> ParameterSlider::valueForKey (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto modifiers = key.getModifiers().withoutMouseButtons();
    const bool up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const bool down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;

    if ((up || down) && modifiers.getRawFlags() == juce::ModifierKeys::shiftModifier)
        return stepByInterval (up ? 1 : -1);

    // Any other modifier makes it a key of the host's (a shortcut), not of the slider.
    if (modifiers.getRawFlags() != 0)
        return std::nullopt;

    if (up || down)
        return stepByTravel (up ? arrowTravel : -arrowTravel);
    if (code == juce::KeyPress::pageUpKey)
        return stepByTravel (pageTravel);
    if (code == juce::KeyPress::pageDownKey)
        return stepByTravel (-pageTravel);
    if (code == juce::KeyPress::homeKey)
        return getMinimum();
    if (code == juce::KeyPress::endKey)
        return getMaximum();
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return parameter.convertFrom0to1 (parameter.getDefaultValue());

    return std::nullopt;
}

bool ParameterSlider::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    if (key == juce::KeyPress (juce::KeyPress::returnKey))
    {
        openValueEntry();
        return true;
    }

    const auto target = valueForKey (key);

    if (! target.has_value())
        return false;

    setValueAsGesture (*target);
    return true;
}

void ParameterSlider::openValueEntry()
{
    for (auto* child : getChildren())
        if (auto* entry = dynamic_cast<juce::Label*> (child))
            entry->onEditorHide = [this, entry]
            {
                // Closed with Enter or Escape, the entry gives the keyboard back to its knob; left with Tab,
                // the keyboard has already moved on.
                const auto* focused = juce::Component::getCurrentlyFocusedComponent();
                if (focused == nullptr || entry->isParentOf (focused))
                    grabKeyboardFocus();
            };

    showTextBox();
}

void ParameterSlider::setValueAsGesture (double newValue)
{
    // The drag notification is what the parameter attachment turns into the host's begin and end of a gesture.
    const ScopedDragNotification gesture (*this);
    setValue (newValue, juce::sendNotificationSync);
}

std::unique_ptr<juce::AccessibilityHandler> ParameterSlider::createAccessibilityHandler()
{
    return std::make_unique<ParameterSliderAccessibility> (*this);
}
