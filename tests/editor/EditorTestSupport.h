#pragma once

// Helpers shared by the editor tests: a private settings folder, message pumping, the common
// fixture (settings folder, processor, editor) and real mouse input delivered through a window's peer.

#include "editor/VornikGougeEditor.h"
#include "editor/VornikTooltips.h"
#include "engine/VornikGougeProcessor.h"
#include "support/ProcessorParameters.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_MAC
#include <CoreFoundation/CoreFoundation.h>
#else
namespace juce::detail
{
// JUCE's Linux and Windows message loops: dispatches one pending message (defined in juce_events).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail
#endif

namespace editortest
{
/** Points the tips' settings file at a fresh temporary application data folder for
    the lifetime of the object, so no test reads or writes the user's own file. */
class ScopedSettingsFolder
{
public:
    ScopedSettingsFolder()
        // A name of its own: tests of other processes (ctest -j) make theirs at the same moment.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("gouge-editor-test-" + juce::Uuid().toDashedString()))
    {
        folder.createDirectory();
        VornikTooltips::setApplicationDataFolder (folder);
    }

    ~ScopedSettingsFolder()
    {
        VornikTooltips::setApplicationDataFolder ({});
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    /** The application data folder used instead of the user's. */
    const juce::File& getFolder() const noexcept { return folder; }

    /** The settings file inside it. */
    juce::File getSettingsFile() const { return folder.getChildFile ("vornik").getChildFile ("suite-settings.txt"); }

private:
    juce::File folder;
};

/** Dispatches one pending message of the message thread's queue; false when none was pending.
    (The plug-in's JUCE is built without modal loops, so MessageManager::runDispatchLoopUntil is not there.) */
inline bool dispatchOnePendingMessage()
{
#if JUCE_MAC
    return CFRunLoopRunInMode (kCFRunLoopDefaultMode, 0.0, true) == kCFRunLoopRunHandledSource;
#else
    return juce::detail::dispatchNextMessageOnSystemQueue (true);
#endif
}

/** Runs the message loop until no message is pending (timers included) for up to the given time. */
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! dispatchOnePendingMessage())
            juce::Thread::sleep (1);
}

/** Runs the message loop until the condition holds; false if it still does not after a generous
    minute, so that a machine busy with other work only makes it wait longer. */
template <typename Condition> bool pumpMessagesUntil (Condition condition)
{
    for (int attempt = 0; attempt < 6000 && ! condition(); ++attempt)
        pumpMessages (10);

    return condition();
}

/** The editor tests' common set-up: a private settings folder, a processor, and its editor open
    (not on the desktop); tests may reset and re-create the editor. */
class OpenEditor : public ::testing::Test
{
protected:
    /** Sets a parameter the way a host does, through its normalised value. */
    void setParameter (const char* id, float value) { gouge::test::setParameter (processor, id, value); }

    ScopedSettingsFolder settings;
    VornikGougeProcessor processor;
    std::unique_ptr<VornikGougeEditor> editor = std::make_unique<VornikGougeEditor> (processor);
};

/** Sends a mouse event to a component on the desktop the way the windowing system does. */
inline void sendMouse (juce::Component& component, juce::Point<float> localPosition, juce::ModifierKeys modifiers)
{
    auto* peer = component.getPeer();
    jassert (peer != nullptr);
    const auto peerPosition = peer->getComponent().getLocalPoint (&component, localPosition);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peerPosition, modifiers,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

/** Moves the mouse over a point of the component, presses and releases the left button there. */
inline void clickAt (juce::Component& component, juce::Point<float> localPosition)
{
    sendMouse (component, localPosition, {});
    sendMouse (component, localPosition, juce::ModifierKeys::leftButtonModifier);
    sendMouse (component, localPosition, {});
}

/** Moves the mouse to a point of the component without pressing. */
inline void hoverAt (juce::Component& component, juce::Point<float> localPosition)
{
    sendMouse (component, localPosition, {});
}
} // namespace editortest
