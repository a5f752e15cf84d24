// The plug-in's editor as a host opens it: in a real window, over and over while audio runs,
// before prepare, after a prepare with no rate and no block, and resized past its limits.
#include "BackgroundLoop.h"
#include "HostedPluginTest.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace
{
using namespace gouge::stress;

class EditorFixture : public HostedPluginTest
{
protected:
    // The host's window around the plug-in's view, on the desktop and painted.
    std::unique_ptr<juce::AudioProcessorEditor> openEditor (int dispatchMs = 5)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.get().createEditorIfNeeded());
        if (editor != nullptr)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
            pump (dispatchMs);
        }
        return editor;
    }

    static void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }
};

using StressEditor = EditorFixture;
using StressThreadsEditor = EditorFixture;

TEST_F (StressThreadsEditor, OpenedAndClosedTwoHundredTimesWhileAudioRuns)
{
    plugin.get().prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> block (4, 128);
    std::int64_t samples = 0;
    std::atomic<bool> failed{false};
    BackgroundLoop audio (
        [&]
        {
            fillInputs (block, 128, 48000.0, samples, true);
            samples += 128;
            if (! failed.load() && ! processChecked (plugin, block, "audio while the editor comes and goes"))
                failed.store (true);
            std::this_thread::yield();
        });

    const int cycles = 200 * soakFactor();
    for (int cycle = 0; cycle < cycles && ! failed.load(); ++cycle)
    {
        auto editor = openEditor (cycle % 10 == 0 ? 40 : 3);
        ASSERT_NE (editor, nullptr) << "cycle " << cycle;
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);
        editor.reset();
        EXPECT_EQ (plugin.get().getActiveEditor(), nullptr);
    }
    pump (20);
    audio.stop();
    EXPECT_FALSE (failed.load());
    std::cout << "[ editor ] " << cycles << " open/close cycles while " << audio.getRounds() << " blocks ran\n";
}

TEST_F (StressEditor, OpenedBeforePrepareAndAfterAPrepareWithoutRateOrBlock)
{
    {
        auto editor = openEditor (100);
        ASSERT_NE (editor, nullptr) << "before prepare";
    }

    plugin.get().prepareToPlay (0.0, 0);
    {
        auto editor = openEditor (100);
        ASSERT_NE (editor, nullptr) << "after a prepare with rate 0 and block 0";
    }

    // And the plug-in still works once a host prepares it properly.
    plugin.get().prepareToPlay (44100.0, 256);
    auto editor = openEditor (20);
    juce::AudioBuffer<float> block (4, 256);
    for (int i = 0; i < 50; ++i)
    {
        fillInputs (block, 256, 44100.0, i * 256, true);
        ASSERT_TRUE (processChecked (plugin, block, "after the odd prepares"));
    }
    pump (50);
}

// The editor's size limits hold whatever size the host asks for.
TEST_F (StressEditor, ResizedToItsLimitsAndBeyond)
{
    plugin.get().prepareToPlay (48000.0, 256);
    auto editor = openEditor (50);
    ASSERT_NE (editor, nullptr);
    // Losing resizability is a fault, not a missing precondition.
    ASSERT_TRUE (editor->isResizable()) << "the hosted editor's view says it cannot resize; "
                                           "expected limits 880x520 to 1700x1000";

    struct Request
    {
        int width, height, expectedWidth, expectedHeight;
    };
    const Request requests[] = {
        {1000, 560, 1000, 560}, {880, 520, 880, 520}, {1700, 1000, 1700, 1000},     {4000, 3000, 1700, 1000},
        {100, 50, 880, 520},    {1, 1, 880, 520},     {1700, 300, 1700, 520},       {500, 1000, 880, 1000},
        {1234, 777, 1234, 777}, {0, 0, 880, 520},     {100000, 100000, 1700, 1000},
    };

    for (const auto& request : requests)
    {
        // A host asks through the window's constrainer, which asks the plug-in's view
        // (checkSizeConstraint) before anything is resized; the view is then told the size (onSize).
        editor->setBoundsConstrained ({0, 0, request.width, request.height});
        pump (20);
        EXPECT_EQ (editor->getWidth(), request.expectedWidth) << "asked for " << request.width << "x" << request.height;
        EXPECT_EQ (editor->getHeight(), request.expectedHeight)
            << "asked for " << request.width << "x" << request.height;

        // Within the limits a host may also set the size outright.
        if (request.width == request.expectedWidth && request.height == request.expectedHeight)
        {
            editor->setSize (request.width, request.height);
            pump (20);
            EXPECT_EQ (editor->getWidth(), request.width);
            EXPECT_EQ (editor->getHeight(), request.height);
        }
    }
}

// A host that closes the window soon after resizing it: the hosting classes can still post messages
// about the embedded view's new size while the window goes. JUCE's XEmbedComponent ran such a
// message on the deleted window and crashed the host (every time here); our patch to it checks that
// the window still exists.
TEST_F (StressEditor, ClosedWhileResizeMessagesAreStillOnTheirWay)
{
    plugin.get().prepareToPlay (48000.0, 256);

    for (int cycle = 0; cycle < 12; ++cycle)
    {
        auto editor = openEditor (20);
        ASSERT_NE (editor, nullptr);

        // Through the window's constrainer, as hosts do, beyond the limits and back within them.
        editor->setBoundsConstrained ({0, 0, 4000, 3000});
        pump (20);
        editor->setSize (1000 + 10 * cycle, 560);
        pump (20);
        editor.reset();
        pump (30);
    }
}
} // namespace
