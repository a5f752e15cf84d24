#pragma once

// What the accessibility and keyboard tests share: the editor in a real window with keyboard focus,
// keys delivered through the window as the windowing system delivers them, and a count of the
// gestures a host sees on a parameter.

#include "EditorTestAccess.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace editortest
{
/** Counts the begin and end of gestures a host sees on one parameter, and its value changes. */
class GestureCounter final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& parameterToWatch)
        : parameter (parameterToWatch)
    {
        parameter.addListener (this);
    }

    ~GestureCounter() override { parameter.removeListener (this); }

    int begins = 0, ends = 0;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
};

/** The editor on the desktop, shown, with the window holding the keyboard and no timer running (so
    that pictures of it stay still). */
class EditorInWindow : public OpenEditor
{
protected:
    void SetUp() override
    {
        VornikGougeEditorTestAccess::stopTimer (*editor);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // The pointer rests where no tip shows: a tip left from an earlier test would change the pictures.
        hoverAt (*editor, {2.0f, 2.0f});
        ASSERT_TRUE (focus (*editor)) << "the window never received the keyboard";
    }

    void TearDown() override { editor->removeFromDesktop(); }

    /** Gives a component keyboard focus and waits until the window has it. */
    bool focus (juce::Component& component)
    {
        focusHolder = &component;
        return pumpMessagesUntil (
            [&component]
            {
                if (! component.hasKeyboardFocus (false))
                    component.grabKeyboardFocus();
                return component.hasKeyboardFocus (false);
            });
    }

    /** Presses a key in the window; true when the editor used it, false when it would go on to the host.
        Another test's window on the same display (ctest -j) can take the keyboard while messages are
        pumped: the component last given focus (or the one the last key moved it to) gets it back first. */
    bool press (int keyCode, juce::ModifierKeys modifiers = {}, juce::juce_wchar character = 0)
    {
        if (focusHolder != nullptr && juce::Component::getCurrentlyFocusedComponent() == nullptr)
            focus (*focusHolder);

        const auto used = editor->getPeer()->handleKeyPress (juce::KeyPress (keyCode, modifiers, character));

        if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            focusHolder = focused;

        return used;
    }

    juce::Component::SafePointer<juce::Component> focusHolder;

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    float rawValue (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }
};
} // namespace editortest
