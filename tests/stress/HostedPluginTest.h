#pragma once

#include "CheckedProcess.h"
#include "HostedPlugin.h"
#include "PluginState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace gouge::stress
{
/** The stress suites' common start: a fresh instance of the bundle with its sidechain enabled,
    and for the suites that drive parameters, every parameter's index and a prepared instance
    fed the stress signals block after block. Nothing is kept from one test to the next. */
class HostedPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (plugin.isLoaded()) << plugin.getLoadError();
        ASSERT_TRUE (plugin.setSidechainEnabled (true));
    }

    /** SetUp, then finds the host's index of every parameter (each must be there) and prepares
        the instance for blocks of blockSize at sampleRate. */
    void setUpWithParameters (double sampleRate, int blockSize)
    {
        HostedPluginTest::SetUp();
        if (HasFatalFailure())
            return;

        indices = findPluginParameters (plugin.get());
        for (size_t i = 0; i < indices.size(); ++i)
            ASSERT_GE (indices[i], 0) << pluginParameters[i].name;

        rate = sampleRate;
        block.setSize (4, blockSize);
        plugin.get().prepareToPlay (sampleRate, blockSize);
    }

    /** The next block of the stress signals through target, checked; pending parameter changes
        reach the plug-in with it, as with a host. */
    bool processNextBlock (HostedPlugin& target, const std::string& context)
    {
        fillInputs (block, block.getNumSamples(), rate, samplesDone, true);
        samplesDone += block.getNumSamples();
        return processChecked (target, block, context);
    }

    HostedPlugin plugin;
    ParameterIndices indices{};

private:
    double rate = 0.0;
    juce::AudioBuffer<float> block;
    std::int64_t samplesDone = 0;
};
} // namespace gouge::stress
