// The output meters' reading: the processor holds the loudest block since the editor last looked,
// so a transient in one short block among many between two 33 ms ticks still shows.
#include "ProcessorTestHelpers.h"
#include "editor/EditorTestAccess.h"
#include "editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <random>
#include <thread>

using namespace gouge::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int blocksPerTick = 25; // 33 ms of 64-sample blocks at 48 kHz

float decibels (float gain) { return 20.0f * std::log10 (gain); }

/** Runs 64-sample blocks of a quiet main signal, one of them (if any) with a loud sample. */
void runQuietBlocks (VornikGougeProcessor& processor, int numBlocks, int loudBlock = -1, float loudness = 0.9f)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < numBlocks; ++block)
    {
        for (int n = 0; n < blockSize; ++n)
            buffer.setSample (0, n, 0.01f), buffer.setSample (1, n, -0.01f);
        if (block == loudBlock)
            buffer.setSample (1, 40, loudness);
        processor.processBlock (buffer, midi);
    }
}

struct QuietOutput : ::testing::Test
{
    void SetUp() override
    {
        setParameter (processor, ParameterIds::bypass, 1.0f); // the output is the input, sample for sample
        processor.prepareToPlay (sampleRate, blockSize);
    }

    VornikGougeProcessor processor;
};
} // namespace

TEST_F (QuietOutput, OneLoudBlockAmongQuietOnesIsWhatTheNextReadShows)
{
    for (const int loudBlock : {0, 12, blocksPerTick - 2})
    {
        processor.outputPeakDb.take();
        runQuietBlocks (processor, blocksPerTick, loudBlock);
        EXPECT_NEAR (processor.outputPeakDb.load(), decibels (0.9f), 1.0e-3f) << "a reader that only loads";
        EXPECT_NEAR (processor.outputPeakDb.take(), decibels (0.9f), 1.0e-3f) << loudBlock;
    }

    // After the read the hold starts again: the quiet blocks alone.
    runQuietBlocks (processor, blocksPerTick);
    EXPECT_NEAR (processor.outputPeakDb.take(), decibels (0.01f), 1.0e-3f);
}

TEST_F (QuietOutput, WithoutANewBlockAReadShowsWhatTheLastOneShowed)
{
    runQuietBlocks (processor, 3, 1);
    EXPECT_NEAR (processor.outputPeakDb.take(), decibels (0.9f), 1.0e-3f);
    EXPECT_NEAR (processor.outputPeakDb.take(), decibels (0.9f), 1.0e-3f) << "no block came: the meters stay";
    EXPECT_NEAR (processor.outputPeakDb.load(), decibels (0.9f), 1.0e-3f);

    runQuietBlocks (processor, 1);
    EXPECT_NEAR (processor.outputPeakDb.load(), decibels (0.01f), 1.0e-3f)
        << "the first block after a read starts anew";
}

TEST_F (QuietOutput, AHoldNobodyTakesGivesWayToTheRecentOutputAfterHalfASecond)
{
    const int halfSecondOfBlocks = (int)(sampleRate * 0.5) / blockSize;
    processor.outputPeakDb.take();
    runQuietBlocks (processor, 1, 0);
    runQuietBlocks (processor, halfSecondOfBlocks - 2);
    EXPECT_NEAR (processor.outputPeakDb.load(), decibels (0.9f), 1.0e-3f) << "still within half a second";

    runQuietBlocks (processor, 2);
    EXPECT_NEAR (processor.outputPeakDb.load(), decibels (0.01f), 1.0e-3f);
}

TEST (PeakHold, ATakeRacingTheAudioThreadNeverLosesABlock)
{
    // The audio thread raises quiet levels with one loud block somewhere while a reader takes as
    // fast as it can: every round, some take (or the final one) must see the loud block.
    std::mt19937 random (99);
    constexpr int blocksPerRound = 2000;
    for (int round = 0; round < 100; ++round)
    {
        gouge::PeakHold hold;
        hold.setHoldLength (INT_MAX);
        const int loudBlock = (int)(random() % blocksPerRound);
        std::atomic<bool> done{false};
        float loudest = gouge::PeakHold::floorDb;

        std::thread reader (
            [&]
            {
                while (! done.load())
                    loudest = std::max (loudest, hold.take());
            });

        for (int block = 0; block < blocksPerRound; ++block)
            hold.raise (block == loudBlock ? 0.0f : -60.0f + (float)(block % 7), 64);
        done.store (true);
        reader.join();
        loudest = std::max (loudest, hold.take());

        ASSERT_EQ (loudest, 0.0f) << "round " << round << ", loud block " << loudBlock;
    }
}

TEST (OutputMeters, ATickShowsTheLoudBlockAmongTwentyFiveShortOnes)
{
    editortest::ScopedSettingsFolder settings;
    VornikGougeProcessor processor;
    setParameter (processor, ParameterIds::bypass, 1.0f);
    processor.prepareToPlay (sampleRate, blockSize);
    VornikGougeEditor editor (processor);
    using Access = VornikGougeEditorTestAccess;

    runQuietBlocks (processor, blocksPerTick, 5, 0.5f);
    Access::tick (editor);
    EXPECT_NEAR (Access::ladderMeter (editor).meterLevelDb, decibels (0.5f), 1.0e-3f);
    EXPECT_NEAR (Access::vuArc (editor).meterLevelDb, decibels (0.5f), 1.0e-3f);

    runQuietBlocks (processor, blocksPerTick);
    Access::tick (editor);
    EXPECT_NEAR (Access::ladderMeter (editor).meterLevelDb, decibels (0.01f), 1.0e-3f) << "the next tick starts anew";
    EXPECT_NEAR (Access::vuArc (editor).meterLevelDb, decibels (0.01f), 1.0e-3f);
}
