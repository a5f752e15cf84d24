// Automation from both sides at once: the audio thread moves up to ten parameters every 32
// samples while the message thread sets values; and every parameter swept end to end.
#include "BackgroundLoop.h"
#include "HostedPluginTest.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace
{
using namespace gouge::stress;

class AutomationFixture : public HostedPluginTest
{
protected:
    void SetUp() override { setUpWithParameters (48000.0, 32); } // automation every 32 samples
};

using StressAutomation = AutomationFixture;
using StressThreadsAutomation = AutomationFixture;

TEST_F (StressThreadsAutomation, AutomationOnTheAudioThreadWhileTheMessageThreadSetsValues)
{
    std::atomic<bool> failed{false};
    BackgroundLoop audio (
        [&]
        {
            if (failed.load())
                return;
            thread_local std::mt19937 random (3);
            const int count = std::uniform_int_distribution<int> (1, 10) (random);
            for (int i = 0; i < count; ++i)
                plugin.setParameter (
                    indices[(size_t)std::uniform_int_distribution<int> (0, (int)indices.size() - 1) (random)],
                    std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
            if (! processNextBlock (plugin, "automated block"))
                failed.store (true);
        });

    std::mt19937 random (5);
    const int messageSets = 500 * soakFactor();
    for (int set = 0; set < messageSets && ! failed.load(); ++set)
    {
        plugin.setParameter (indices[(size_t)set % indices.size()],
                             std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    while (audio.getRounds() < 2000 * soakFactor() && ! failed.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    audio.stop();

    std::cout << "[ automation ] " << audio.getRounds() << " audio-thread rounds of 32 samples against " << messageSets
              << " message-thread sets\n";
    EXPECT_FALSE (failed.load());

    // The plug-in still holds a complete state with every value in its range.
    const auto values = parameterValuesInHostState (plugin.saveState());
    for (const auto& parameter : pluginParameters)
    {
        ASSERT_EQ (values.count (parameter.id), 1u) << parameter.id;
        EXPECT_GE (values.at (parameter.id), parameter.start) << parameter.id;
        EXPECT_LE (values.at (parameter.id), parameter.end) << parameter.id;
    }
}

TEST_F (StressAutomation, EveryParameterSweptAcrossItsFullRange)
{
    const int steps = 64 * soakFactor();
    for (size_t p = 0; p < indices.size(); ++p)
    {
        const auto& parameter = pluginParameters[p];
        auto* hosted = plugin.get().getParameters()[indices[p]];
        for (int step = 0; step <= steps; ++step)
        {
            const float value = (float)step / (float)steps;
            plugin.setParameter (indices[p], value);
            ASSERT_TRUE (processNextBlock (plugin, std::string (parameter.id) + " at " + std::to_string (value)));
            ASSERT_TRUE (processNextBlock (plugin, std::string (parameter.id) + " held at " + std::to_string (value)));

            // The ends of the host's range are the ends of the parameter's own range.
            if (step == 0 || step == steps)
            {
                const auto values = parameterValuesInHostState (plugin.saveState());
                ASSERT_EQ (values.count (parameter.id), 1u) << parameter.id;
                EXPECT_FLOAT_EQ (values.at (parameter.id), step == 0 ? parameter.start : parameter.end) << parameter.id;
            }
        }
        plugin.setParameter (indices[p], hosted->getDefaultValue());
    }
}
} // namespace
