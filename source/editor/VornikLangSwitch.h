#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small EN / ES switch in the footer. A click changes no button state; it only
    runs the handler that VornikTooltips installs. */
class VornikLangSwitch final : public juce::Button
{
public:
    VornikLangSwitch();
    ~VornikLangSwitch() override;

    /** Shows the given language (0 = English, 1 = Spanish) as selected; repaints only on a change. */
    void setLanguage (int newLanguage);

    /** The language shown as selected. */
    int getLanguage() const noexcept { return language; }

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    int language = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornikLangSwitch)
};
