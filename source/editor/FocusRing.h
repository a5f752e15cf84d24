#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The ring around the control that has keyboard focus: a 2-pixel line in the accent colour, one pixel
    outside the control. An overlay that catches no clicks and is no part of the accessibility tree; it
    is hidden while no control has keyboard focus, so the window then looks exactly as without it. */
class FocusRing final : public juce::Component
{
public:
    static constexpr int thickness = 2;
    static constexpr int gap = 1;

    FocusRing();

    /** Surrounds the control (a sibling of the ring), or hides the ring for nullptr. */
    void surround (juce::Component* control);

    /** The control surrounded now; nullptr when hidden. */
    juce::Component* getSurrounded() const noexcept { return surrounded.getComponent(); }

    /** Moves the ring with its control after a layout. */
    void follow();

    void paint (juce::Graphics& g) override;

private:
    juce::Component::SafePointer<juce::Component> surrounded;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusRing)
};
