// Sample rates from none at all to 384 kHz, block sizes from 1 to 8192, blocks that vary or
// exceed the announced size, and every order of prepare, process and release a host may use.
#include "HostedPluginTest.h"
#include "StreamRenderer.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace
{
using namespace gouge::stress;

class StressRates : public HostedPluginTest
{
protected:
    static std::function<int()> fixedBlocks (int size)
    {
        return [size] { return size; };
    }
};

TEST_F (StressRates, EveryRateWithEveryBlockSize)
{
    // A rate of 0 is refused at setup now (MisbehavingVst3HostSetups); the engine's own fallback for
    // it is the engine tests' (BandEngine.LowRatesFallBackTo44100).
    const double rates[] = {8000.0,  11025.0, 16000.0,  22050.0,  32000.0,  44100.0, 48000.0,
                            88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0};
    const int blockSizes[] = {1, 2, 3, 16, 31, 32, 33, 64, 100, 128, 256, 441, 512, 1000, 1024, 2048, 4096, 8192};
    const int samplesPerPair = 4096 * soakFactor();
    int pairs = 0;

    for (const double rate : rates)
        for (const int blockSize : blockSizes)
        {
            const auto context = "rate " + std::to_string ((int)rate) + ", block " + std::to_string (blockSize);
            plugin.get().prepareToPlay (rate, blockSize);
            const auto stream = renderStream (plugin, rate, juce::jmax (samplesPerPair, 3 * blockSize),
                                              fixedBlocks (blockSize), context);
            ++pairs;
            ASSERT_TRUE (stream.clean) << context;

            // Every other pair skips the release: the host prepares again on top.
            if (pairs % 2 == 0)
                plugin.get().releaseResources();
        }

    std::cout << "[ rates ] " << pairs << " rate/block pairs\n";
}

// The engine works sample by sample, so how the host cuts the stream into blocks must not
// change a single output sample.
void expectSameOutputAsFixedBlocks (HostedPlugin& plugin, const char* name, double rate, int announced,
                                    const std::function<int()>& sizes)
{
    HostedPlugin reference;
    ASSERT_TRUE (reference.isLoaded());
    ASSERT_TRUE (reference.setSidechainEnabled (true));
    const int totalSamples = 48000 * soakFactor();

    reference.get().prepareToPlay (rate, 256);
    const auto expected = renderStream (
        reference, rate, totalSamples, [] { return 256; }, "reference");
    ASSERT_TRUE (expected.clean);

    plugin.get().prepareToPlay (rate, announced);
    const auto actual = renderStream (plugin, rate, totalSamples, sizes, name);
    ASSERT_TRUE (actual.clean) << name;
    EXPECT_EQ (findStreamDifference (actual, expected), "") << name;
    plugin.get().releaseResources();
}

TEST_F (StressRates, VaryingBlocksGiveTheSameOutputAsFixedOnes)
{
    std::mt19937 random (11);
    expectSameOutputAsFixedBlocks (plugin, "random sizes up to the announced 1024", 44100.0, 1024,
                                   [&] { return std::uniform_int_distribution<int> (1, 1024) (random); });
    expectSameOutputAsFixedBlocks (
        plugin, "random sizes up to 8192, one sample at times", 96000.0, 8192,
        [&] { return random() % 5 == 0 ? 1 : std::uniform_int_distribution<int> (1, 8192) (random); });
}

// The framework's VST3 wrapper (JUCE 8.0.6, ClientBufferMapperData::getMappedBuffer) copies a block into
// scratch channels sized to the maximum block the host announced, without checking: a host that sends
// more overruns the heap before the plug-in's processBlock is even called. The processor itself takes
// such blocks (see the plug-in tests); through the wrapper this runs only on request.
TEST_F (StressRates, BlocksLargerThanAnnouncedGiveTheSameOutput)
{
    int index = 0;
    const int oversized[] = {257, 1024, 8192, 300, 4096, 1};
    // An announced block of 0 is refused at setup now (MisbehavingVst3HostSetups).
    expectSameOutputAsFixedBlocks (plugin, "blocks larger than the announced 256", 48000.0, 256,
                                   [&] { return oversized[index++ % 6]; });
}

// Whatever came before, prepare starts the plug-in afresh: the output after it is that of a new instance.
TEST_F (StressRates, EveryHostOrderOfPrepareProcessAndReleaseStartsAfresh)
{
    auto& instance = plugin.get();
    const int length = 9600;

    // Processing before prepare: the host's framework holds such calls back, the plug-in survives them.
    {
        juce::AudioBuffer<float> block (4, 512);
        block.clear();
        EXPECT_TRUE (processChecked (plugin, block, "before prepare"));
    }

    struct Step
    {
        const char* name;
        bool releaseFirst;
        double rate;
        int announced;
    };
    const Step steps[] = {
        {"first prepare", false, 44100.0, 512},
        {"prepare without release, new rate", false, 96000.0, 128},
        {"prepare without release, same rate", false, 96000.0, 128},
        {"release and prepare again", true, 48000.0, 64},
        {"release twice and prepare", true, 22050.0, 2048},
        {"prepare with rate 0", true, 0.0, 512},
        {"back to a usual rate", false, 48000.0, 480},
    };

    for (const auto& step : steps)
    {
        if (step.releaseFirst)
        {
            instance.releaseResources();
            if (std::string (step.name).find ("twice") != std::string::npos)
                instance.releaseResources();
        }

        // Disturb the running state first, so that a prepare that forgot to clear it shows.
        instance.prepareToPlay (step.rate, step.announced);
        const int blockSize = juce::jmin (step.announced, 480);
        ASSERT_TRUE (renderStream (plugin, step.rate, 3000, fixedBlocks (blockSize), step.name).clean);
        instance.prepareToPlay (step.rate + 1.0, step.announced);
        instance.prepareToPlay (step.rate, step.announced);

        HostedPlugin fresh;
        ASSERT_TRUE (fresh.setSidechainEnabled (true));
        fresh.get().prepareToPlay (step.rate, step.announced);
        const auto expected = renderStream (fresh, step.rate, length, fixedBlocks (blockSize), "fresh instance");
        const auto actual = renderStream (plugin, step.rate, length, fixedBlocks (blockSize), step.name);
        ASSERT_TRUE (actual.clean && expected.clean) << step.name;
        EXPECT_EQ (findStreamDifference (actual, expected), "") << step.name;
    }
}
} // namespace
