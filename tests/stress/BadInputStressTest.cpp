// Non-finite, huge and subnormal samples on the main input and on the sidechain, alone and in
// bursts: the output after the burst is clean and comes back to what a clean instance gives,
// within one block for the main input, once the band envelopes have recovered for the sidechain.
#include "CheckedProcess.h"
#include "HostedPlugin.h"
#include "StressSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace gouge::stress;

struct BadInputCase
{
    const char* valueName;
    float value;
    bool onSidechain;
    int burstLength;
};

std::string caseName (const ::testing::TestParamInfo<BadInputCase>& info)
{
    return std::string (info.param.valueName) + (info.param.onSidechain ? "OnSidechain" : "OnMain") +
           (info.param.burstLength == 1 ? "Alone" : "InBurst");
}

std::vector<BadInputCase> allCases()
{
    const std::pair<const char*, float> values[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN()},
        {"PlusInfinity", std::numeric_limits<float>::infinity()},
        {"MinusInfinity", -std::numeric_limits<float>::infinity()},
        {"Subnormal", std::numeric_limits<float>::denorm_min() * 1000.0f},
        {"PlusHuge", 1.0e30f},
        {"MinusHuge", -1.0e30f},
    };
    std::vector<BadInputCase> cases;
    for (const auto& [name, value] : values)
        for (const bool onSidechain : {false, true})
            for (const int burstLength : {1, 700})
                cases.push_back ({name, value, onSidechain, burstLength});
    return cases;
}

class StressBadInput : public ::testing::TestWithParam<BadInputCase>
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr int burstBlock = 40;   // after the envelopes and filters have settled
    static constexpr int burstOffset = 300; // so that a burst spans into the next block
    // Within one block of a burst on the main input the output is close to the clean one (-40 dB):
    // the cut filters restart from rest and miss only their memory of the programme, which rings
    // out with their own time constants (about 40 ms in the lowest band); half a second later the
    // two agree to -80 dB.
    static constexpr float closeTolerance = 1.0e-2f;
    static constexpr float settledTolerance = 1.0e-4f;
    static constexpr double mainSettleSeconds = 0.5;
    // Longest time for the band envelopes to forget a full-scale sidechain: 20 release time
    // constants of the default 150 ms (e^-20, about -174 dB), which also covers the band filters.
    static constexpr double sidechainRecoverySeconds = 3.0;
};

TEST_P (StressBadInput, OutputAfterTheBadSamplesIsCleanAndRecovers)
{
    const auto& testCase = GetParam();
    HostedPlugin clean, dirty;
    for (auto* plugin : {&clean, &dirty})
    {
        ASSERT_TRUE (plugin->isLoaded()) << plugin->getLoadError();
        ASSERT_TRUE (plugin->setSidechainEnabled (true));
        plugin->get().prepareToPlay (sampleRate, blockSize);
    }

    const int burstStart = burstBlock * blockSize + burstOffset;
    const int burstEnd = burstStart + testCase.burstLength;
    const int burstEndBlock = (burstEnd - 1) / blockSize;
    const auto blocksIn = [] (double seconds) { return (int)std::ceil (seconds * sampleRate / blockSize); };
    const int firstCloseBlock = testCase.onSidechain ? burstEndBlock + 1 + blocksIn (sidechainRecoverySeconds)
                                                     : burstEndBlock + 2; // within one block after the burst
    const int firstSettledBlock =
        testCase.onSidechain ? firstCloseBlock : firstCloseBlock + blocksIn (mainSettleSeconds);
    const int totalBlocks = firstSettledBlock + 8;

    const int firstBadChannel = testCase.onSidechain ? 2 : 0;
    juce::AudioBuffer<float> cleanBlock (4, blockSize), dirtyBlock (4, blockSize);
    for (int blockIndex = 0; blockIndex < totalBlocks; ++blockIndex)
    {
        const std::int64_t first = (std::int64_t)blockIndex * blockSize;
        fillInputs (cleanBlock, blockSize, sampleRate, first, true);
        dirtyBlock.makeCopyOf (cleanBlock, true);
        for (int i = 0; i < blockSize; ++i)
            if (first + i >= burstStart && first + i < burstEnd)
                for (int channel = firstBadChannel; channel < firstBadChannel + 2; ++channel)
                    dirtyBlock.setSample (channel, i, testCase.value);

        const auto context = std::string (caseName ({testCase, 0})) + ", block " + std::to_string (blockIndex);
        ASSERT_TRUE (processChecked (clean, cleanBlock, "clean twin, " + context));

        // During the burst anything finite or not may come out; the block must still be real-time safe.
        dirty.process (dirtyBlock);
        ASSERT_TRUE (dirty.lastBlockWasRealtimeSafe()) << context << ": " << dirty.describeLastUnsafeBlock();
        if (blockIndex <= burstEndBlock)
            continue;

        // From the block after the burst on: finite, never subnormal, within +40 dBFS.
        ASSERT_EQ (findOutputFault (dirtyBlock, 2), "") << context;

        if (blockIndex < firstCloseBlock)
            continue;

        const float tolerance = blockIndex >= firstSettledBlock ? settledTolerance : closeTolerance;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (dirtyBlock.getSample (channel, i), cleanBlock.getSample (channel, i), tolerance)
                    << context << ", channel " << channel << ", sample " << i
                    << ": the output has not come back to a clean instance's";
    }
}

INSTANTIATE_TEST_SUITE_P (EveryValueOnEveryInput, StressBadInput, ::testing::ValuesIn (allCases()), caseName);
} // namespace
