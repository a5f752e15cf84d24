// The audio thread allocates nothing and takes no lock: processBlock runs under a
// guard that counts every heap and mutex call made on the calling thread.
#include "engine/ParameterIds.h"
#include "engine/VornikGougeProcessor.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

namespace
{
using gouge::test::RealtimeCounts;
using gouge::test::RealtimeGuard;

// Opaque to the optimiser, so the allocations below really happen.
void* volatile sink = nullptr;

TEST (RealtimeGuard, CountsHeapAndMutexCallsOnItsOwnThreadOnly)
{
    std::mutex mutex;
    RealtimeCounts counts;
    {
        const RealtimeGuard guard;
        sink = std::malloc (16);
        std::free (sink);
        auto object = std::make_unique<double[]> (8);
        sink = object.get();
        object.reset();
        {
            const std::lock_guard lock (mutex);
        }

        // Another thread's allocations while the guard lives are not ours.
        std::thread other (
            []
            {
                for (int i = 0; i < 100; ++i)
                {
                    void* block = std::malloc (32);
                    sink = block;
                    std::free (block);
                }
            });
        other.join();

        counts = guard.getCounts();
    }

    // The thread's own start-up and join may allocate once or twice; the other thread's 100 must not show.
    EXPECT_GE (counts.allocations, 2);
    EXPECT_LT (counts.allocations, 10);
    EXPECT_GE (counts.deallocations, 2);
    if (gouge::test::locksAreCounted())
    {
        EXPECT_GE (counts.locks, 1);
    }

    const RealtimeGuard quiet;
    EXPECT_EQ (quiet.getCounts().allocations, 0);
}

class ProcessorRealtimeSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (48000.0, announcedBlock);
    }

    static constexpr int announcedBlock = 512;
    VornikGougeProcessor processor;
    juce::AudioBuffer<float> buffer{4, 8192};
    juce::MidiBuffer midi;
};

// Block sizes varying from 1 to past the announced size, the sidechain loud, silent and
// disabled, bypass and every parameter moved between blocks: not one heap or mutex call.
TEST_F (ProcessorRealtimeSafety, ProcessBlockNeverAllocatesNorLocks)
{
    std::mt19937 random (7);
    std::uniform_int_distribution<int> blockSize (1, announcedBlock);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    auto& parameters = processor.getParameters();

    RealtimeCounts total;
    int blocks = 0;
    double phase = 0.0;

    for (int round = 0; round < 3000; ++round)
    {
        // Outside the guard, as a host's message thread would: move parameters, switch the sidechain.
        if (round % 7 == 0)
            parameters[round % parameters.size()]->setValueNotifyingHost (unit (random));
        if (round % 500 == 250)
        {
            auto layout = processor.getBusesLayout();
            auto& sidechain = layout.inputBuses.getReference (1);
            sidechain = sidechain.isDisabled() ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
            ASSERT_TRUE (processor.setBusesLayout (layout));
        }

        const int numSamples = round % 97 == 0 ? 4096 : blockSize (random);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 4, numSamples);
        for (int sample = 0; sample < numSamples; ++sample)
        {
            const auto value = static_cast<float> (0.5 * std::sin (phase));
            phase += 0.05;
            block.setSample (0, sample, value);
            block.setSample (1, sample, -value);
            block.setSample (2, sample, round % 300 < 150 ? value : 0.0f);
            block.setSample (3, sample, round % 300 < 150 ? value : 0.0f);
        }

        const RealtimeGuard guard;
        processor.processBlock (block, midi);
        const auto counts = guard.getCounts();
        total.allocations += counts.allocations;
        total.deallocations += counts.deallocations;
        total.locks += counts.locks;
        ++blocks;
    }

    EXPECT_EQ (total.allocations, 0) << "over " << blocks << " blocks";
    EXPECT_EQ (total.deallocations, 0) << "over " << blocks << " blocks";
    EXPECT_EQ (total.locks, 0) << "over " << blocks << " blocks";
}
} // namespace
