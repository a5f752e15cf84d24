// State blocks under stress: round trips through randomised values, a restore from a background
// thread while the editor opens, and states taken from an instance while it processes.
#include "BackgroundLoop.h"
#include "HostedPluginTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <random>

namespace
{
using namespace gouge::stress;

class StateFixture : public HostedPluginTest
{
protected:
    void SetUp() override { setUpWithParameters (48000.0, 256); }

    void randomise (HostedPlugin& target, std::mt19937& random)
    {
        for (const int index : indices)
            target.setParameter (index, std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
    }

    static void expectCompleteAndInRange (const std::map<juce::String, float>& values, const std::string& context)
    {
        for (const auto& parameter : pluginParameters)
        {
            ASSERT_EQ (values.count (parameter.id), 1u) << context << ": " << parameter.id;
            const float value = values.at (parameter.id);
            EXPECT_TRUE (value >= parameter.start && value <= parameter.end)
                << context << ": " << parameter.id << " = " << value;
        }
    }
};

using StressState = StateFixture;
using StressThreadsState = StateFixture;

TEST_F (StressState, SaveRandomiseRestoreGivesBackEveryParameter)
{
    std::mt19937 random (17);
    const int rounds = 20 * soakFactor();
    for (int round = 0; round < rounds; ++round)
    {
        randomise (plugin, random);
        ASSERT_TRUE (processNextBlock (plugin, "after randomising"));
        const auto saved = plugin.saveState();
        const auto savedValues = parameterValuesInHostState (saved);
        expectCompleteAndInRange (savedValues, "saved");

        randomise (plugin, random);
        ASSERT_TRUE (processNextBlock (plugin, "after randomising again"));
        ASSERT_NE (parameterValuesInHostState (plugin.saveState()), savedValues) << "randomising changed nothing";

        plugin.get().setStateInformation (saved.getData(), (int)saved.getSize());
        ASSERT_TRUE (processNextBlock (plugin, "after restoring"));

        const auto restoredValues = parameterValuesInHostState (plugin.saveState());
        for (const auto& parameter : pluginParameters)
            EXPECT_EQ (restoredValues.at (parameter.id), savedValues.at (parameter.id))
                << "round " << round << ", " << parameter.id;
    }
}

TEST_F (StressThreadsState, StateSetFromABackgroundThreadWhileTheEditorOpens)
{
    std::mt19937 random (23);
    std::vector<juce::MemoryBlock> states;
    for (int i = 0; i < 4; ++i)
    {
        randomise (plugin, random);
        ASSERT_TRUE (processNextBlock (plugin, "preparing states"));
        states.push_back (plugin.saveState());
    }

    std::atomic<bool> audioFailed{false};
    BackgroundLoop audio (
        [&]
        {
            if (! audioFailed.load() && ! processNextBlock (plugin, "audio while states and editors come and go"))
                audioFailed.store (true);
            std::this_thread::yield();
        });

    // The framework's host passes a state call from another thread through the message
    // manager's lock, so the message thread must keep dispatching meanwhile.
    std::atomic<int> restores{0};
    const int totalRestores = 100 * soakFactor();
    std::thread restorer (
        [&]
        {
            for (int i = 0; i < totalRestores; ++i)
            {
                const auto& state = states[(size_t)i % states.size()];
                plugin.get().setStateInformation (state.getData(), (int)state.getSize());
                restores.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    int editorsOpened = 0;
    while (restores.load() < totalRestores)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.get().createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        ++editorsOpened;
    }
    restorer.join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    audio.stop();
    EXPECT_FALSE (audioFailed.load());

    // The last state set is the one the plug-in holds.
    ASSERT_TRUE (processNextBlock (plugin, "after the restores"));
    EXPECT_EQ (parameterValuesInHostState (plugin.saveState()),
               parameterValuesInHostState (states[(size_t)(totalRestores - 1) % states.size()]));
    std::cout << "[ state ] " << totalRestores << " background restores while " << editorsOpened << " editors opened\n";
}

TEST_F (StressThreadsState, StatesTakenFromAnotherInstanceWhileItProcesses)
{
    HostedPlugin source;
    ASSERT_TRUE (source.isLoaded());
    ASSERT_TRUE (source.setSidechainEnabled (true));
    source.get().prepareToPlay (48000.0, 64);

    std::atomic<bool> audioFailed{false};
    juce::AudioBuffer<float> sourceBlock (4, 64);
    std::int64_t sourceSamples = 0;
    BackgroundLoop audio (
        [&]
        {
            thread_local std::mt19937 random (29);
            for (const int index : indices)
                if (random() % 3 == 0)
                    source.setParameter (index, std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
            fillInputs (sourceBlock, 64, 48000.0, sourceSamples, true);
            sourceSamples += 64;
            if (! audioFailed.load() && ! processChecked (source, sourceBlock, "source instance"))
                audioFailed.store (true);
        });

    const int transfers = 50 * soakFactor();
    for (int i = 0; i < transfers && ! audioFailed.load(); ++i)
    {
        const auto state = source.saveState();
        const auto values = parameterValuesInHostState (state);
        expectCompleteAndInRange (values, "state taken while processing");

        plugin.get().setStateInformation (state.getData(), (int)state.getSize());
        ASSERT_TRUE (processNextBlock (plugin, "after taking the state"));
        EXPECT_EQ (parameterValuesInHostState (plugin.saveState()), values) << "transfer " << i;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    audio.stop();
    EXPECT_FALSE (audioFailed.load());
    std::cout << "[ state ] " << transfers << " states taken from an instance while it processed " << audio.getRounds()
              << " blocks\n";
}
} // namespace
