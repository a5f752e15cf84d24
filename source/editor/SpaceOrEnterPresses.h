#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Space and Enter press the button that has keyboard focus, as a click does (the framework's buttons
    take Enter alone). Shared by the editor's buttons; every other key goes on. */
class SpaceOrEnterPresses final : public juce::KeyListener
{
public:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override
    {
        auto* button = dynamic_cast<juce::Button*> (origin);

        if (button == nullptr || ! button->isEnabled() ||
            (key != juce::KeyPress (juce::KeyPress::spaceKey) && key != juce::KeyPress (juce::KeyPress::returnKey)))
            return false;

        button->triggerClick();
        return true;
    }
};
