#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

using namespace gouge::test;

namespace
{
juce::AudioProcessor::BusesLayout makeLayout (juce::AudioChannelSet mainIn, juce::AudioChannelSet sidechain,
                                              juce::AudioChannelSet mainOut)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (mainIn);
    layout.inputBuses.add (sidechain);
    layout.outputBuses.add (mainOut);
    return layout;
}

struct PreparedProcessor : ::testing::Test
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 480;

    void SetUp() override { processor.prepareToPlay (sampleRate, blockSize); }

    VornikGougeProcessor processor;
};
} // namespace

TEST (ProcessorIdentity, NameProgramsAndBuses)
{
    VornikGougeProcessor processor;
    EXPECT_EQ (processor.getName(), "Vornik Gouge");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());

    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled()) << "the sidechain is off by default";
    EXPECT_EQ (processor.getBus (true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());
}

TEST (ProcessorParameters, FreshProcessorReportsTheDefaultsInOrder)
{
    VornikGougeProcessor processor;
    struct Expected
    {
        const char* id;
        const char* name;
        float value;
    };
    const Expected expected[] = {
        {ParameterIds::amount, "Amount", 60.0f},    {ParameterIds::scGain, "Sidechain Gain", 0.0f},
        {ParameterIds::attack, "Attack", 8.0f},     {ParameterIds::release, "Release", 150.0f},
        {ParameterIds::lowFreq, "Low Freq", 20.0f}, {ParameterIds::highFreq, "High Freq", 20000.0f},
        {ParameterIds::smooth, "Smooth", 25.0f},    {ParameterIds::mix, "Mix", 100.0f},
        {ParameterIds::outputTrim, "Output", 0.0f}, {ParameterIds::bypass, "Bypass", 0.0f},
    };

    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 10);
    for (int i = 0; i < 10; ++i)
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), expected[i].id);
        EXPECT_EQ (ranged->getName (100), expected[i].name);
        EXPECT_FLOAT_EQ (parameterValue (processor, expected[i].id), expected[i].value) << expected[i].id;
    }
}

TEST (ProcessorParameters, SkewedMidPositionsReadWhatTheHostShows)
{
    VornikGougeProcessor processor;
    const std::pair<const char*, float> midValues[] = {{ParameterIds::attack, 17.8f},
                                                       {ParameterIds::release, 181.0f},
                                                       {ParameterIds::lowFreq, 514.0f},
                                                       {ParameterIds::highFreq, 2435.0f}};

    for (const auto& [id, expected] : midValues)
    {
        processor.parameters.getParameter (id)->setValueNotifyingHost (0.5f);
        EXPECT_NEAR (parameterValue (processor, id), expected, expected * 0.002f) << id;
    }
}

TEST (ProcessorLayouts, OnlyStereoMainBusesAndAStereoOrDisabledSidechain)
{
    VornikGougeProcessor processor;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set mainIn, sidechain, mainOut;
        bool accepted;
    };
    const Case cases[] = {
        {Set::stereo(), Set::stereo(), Set::stereo(), true},
        {Set::stereo(), Set::disabled(), Set::stereo(), true},
        {Set::stereo(), Set::mono(), Set::stereo(), false},
        {Set::mono(), Set::stereo(), Set::stereo(), false},
        {Set::stereo(), Set::stereo(), Set::mono(), false},
        {Set::mono(), Set::disabled(), Set::mono(), false},
        {Set::create5point1(), Set::stereo(), Set::create5point1(), false},
        {Set::stereo(), Set::quadraphonic(), Set::stereo(), false},
        {Set::disabled(), Set::stereo(), Set::stereo(), false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c.mainIn, c.sidechain, c.mainOut)), c.accepted)
            << c.mainIn.getDescription() << " / " << c.sidechain.getDescription() << " / "
            << c.mainOut.getDescription();
}

TEST (ProcessorSnapshot, ReadsTheInitialValuesBeforeTheFirstBlock)
{
    VornikGougeProcessor processor;
    for (int band = 0; band < gouge::numBands; ++band)
    {
        EXPECT_EQ (processor.bandLevelDb[(size_t)band].load(), -120.0f);
        EXPECT_EQ (processor.bandCutDb[(size_t)band].load(), 0.0f);
    }
    EXPECT_FALSE (processor.sidechainActive.load());
    EXPECT_EQ (processor.outputPeakDb.load(), -100.0f);
}

TEST_F (PreparedProcessor, SnapshotFollowsTheSidechainAfterABlock)
{
    enableSidechain (processor);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 100; ++block)
    {
        fillSine (buffer, gouge::bandCentreHz (20), sampleRate, 0.5f, block * blockSize);
        processor.processBlock (buffer, midi);
    }

    EXPECT_TRUE (processor.sidechainActive.load());
    EXPECT_GT (processor.bandLevelDb[20].load(), -10.0f);
    EXPECT_LT (processor.bandLevelDb[5].load(), processor.bandLevelDb[20].load() - 20.0f);

    // Without a sidechain the flag drops at the next block and the levels fall away.
    enableSidechain (processor, false);
    juce::AudioBuffer<float> mainOnly (2, blockSize);
    mainOnly.clear();
    const float before = processor.bandLevelDb[20].load();
    for (int block = 0; block < 10; ++block)
        processor.processBlock (mainOnly, midi);
    EXPECT_FALSE (processor.sidechainActive.load());
    EXPECT_LT (processor.bandLevelDb[20].load(), before - 5.0f);
}

TEST_F (PreparedProcessor, BypassPassesAudioBitForBitWithZeroCutsAndTheInputPeak)
{
    enableSidechain (processor);
    processor.prepareToPlay (sampleRate, blockSize);
    setParameter (processor, ParameterIds::outputTrim, -12.0f);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (4, blockSize);

    // Load the sidechain so the engine would cut, then bypass.
    for (int block = 0; block < 20; ++block)
    {
        fillSine (buffer, 100.0, sampleRate, 1.0f, block * blockSize);
        processor.processBlock (buffer, midi);
    }
    const float levelBeforeBypass = processor.bandLevelDb[8].load();

    setParameter (processor, ParameterIds::bypass, 1.0f);
    fillSine (buffer, 100.0, sampleRate, 0.5f);
    const juce::AudioBuffer<float> input (buffer);
    processor.outputPeakDb.take();
    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < blockSize; ++n)
            ASSERT_EQ (buffer.getSample (channel, n), input.getSample (channel, n));

    for (auto& cut : processor.bandCutDb)
        EXPECT_EQ (cut.load(), 0.0f);
    EXPECT_NEAR (processor.outputPeakDb.load(), 20.0f * std::log10 (0.5f), 0.01f);
    EXPECT_EQ (processor.bandLevelDb[8].load(), levelBeforeBypass) << "levels freeze while bypassed";
}

TEST_F (PreparedProcessor, TrimGainValues)
{
    const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {-24.0f, 0.0631f}, {12.0f, 3.981f}, {-6.0f, 0.501f}};

    for (const auto& [trimDb, gain] : cases)
    {
        setParameter (processor, ParameterIds::outputTrim, trimDb);
        processor.prepareToPlay (sampleRate, blockSize); // no ramp right after prepare
        juce::AudioBuffer<float> buffer (2, 64);
        for (int n = 0; n < 64; ++n)
            buffer.setSample (0, n, 0.25f), buffer.setSample (1, n, -0.25f);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        EXPECT_NEAR (buffer.getSample (0, 0) / 0.25f, gain, gain * 1.0e-3f) << trimDb;
        EXPECT_NEAR (buffer.getSample (1, 63) / -0.25f, gain, gain * 1.0e-3f) << trimDb;
        if (trimDb == 0.0f)
            EXPECT_EQ (buffer.getSample (0, 10), 0.25f) << "0 dB is exactly unity";
    }
}

TEST_F (PreparedProcessor, TrimChangeRampsLinearlyOver20Milliseconds)
{
    setParameter (processor, ParameterIds::outputTrim, -6.0f);
    juce::AudioBuffer<float> buffer (2, 1200);
    for (int n = 0; n < 1200; ++n)
        buffer.setSample (0, n, 1.0f), buffer.setSample (1, n, 1.0f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    const float target = std::pow (10.0f, -6.0f * 0.05f);
    const float step = (target - 1.0f) / 960.0f;
    for (const int n : {0, 100, 480, 900})
        EXPECT_NEAR (buffer.getSample (0, n), 1.0f + step * (float)(n + 1), 1.0e-4f) << n;
    EXPECT_NEAR (buffer.getSample (0, 959), target, 1.0e-5f);
    EXPECT_NEAR (buffer.getSample (1, 1100), target, 1.0e-6f);
}

TEST_F (PreparedProcessor, PeakInDecibels)
{
    const std::pair<float, float> cases[] = {{0.0f, -100.0f}, {1.0f, 0.0f}, {2.0f, 6.0206f}, {1.0e-6f, -100.0f}};
    juce::MidiBuffer midi;

    for (const auto& [largest, expectedDb] : cases)
    {
        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        buffer.setSample (1, 17, -largest);
        processor.outputPeakDb.take(); // one block after a read: that block's peak alone
        processor.processBlock (buffer, midi);
        EXPECT_NEAR (processor.outputPeakDb.load(), expectedDb, 1.0e-3f) << largest;
    }
}

TEST_F (PreparedProcessor, EmptyBlocksAndShortMainBusesChangeNothing)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    juce::AudioBuffer<float> oneChannel (1, 64);
    oneChannel.clear();
    oneChannel.setSample (0, 3, 1.0f);
    processor.processBlock (oneChannel, midi);

    EXPECT_EQ (processor.outputPeakDb.load(), -100.0f);
    EXPECT_EQ (processor.bandLevelDb[0].load(), -120.0f);
    EXPECT_EQ (oneChannel.getSample (0, 3), 1.0f);
}

TEST (ProcessorRobustness, AnyRateAndBlockSizeWithOrWithoutSidechainGivesFiniteOutput)
{
    const double rates[] = {8000.0, 22050.0, 44100.0, 96000.0, 192000.0, 384000.0};
    const int blockSizes[] = {1, 7, 64, 1000, 8192};
    juce::MidiBuffer midi;

    for (const double rate : rates)
    {
        for (const bool withSidechain : {false, true})
        {
            VornikGougeProcessor processor;
            enableSidechain (processor, withSidechain);
            processor.prepareToPlay (rate, 64); // every block but the smallest is larger than announced

            int start = 0;
            for (const int blockSize : blockSizes)
            {
                juce::AudioBuffer<float> buffer (withSidechain ? 4 : 2, blockSize);
                fillSine (buffer, 150.0, rate, 0.8f, start);
                start += blockSize;
                processor.processBlock (buffer, midi);

                for (int channel = 0; channel < 2; ++channel)
                    for (int n = 0; n < blockSize; ++n)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (channel, n)))
                            << rate << " Hz, block " << blockSize;
            }
            EXPECT_EQ (processor.sidechainActive.load(), withSidechain);
            for (auto& level : processor.bandLevelDb)
                EXPECT_TRUE (std::isfinite (level.load()));
        }
    }
}

namespace
{
/** A processor with its sidechain on, prepared at 48 kHz, and the output of whole runs through it. */
struct SidechainRig
{
    static constexpr double sampleRate = 48000.0;

    explicit SidechainRig (int blockSizeToUse)
        : blockSize (blockSizeToUse)
    {
        enableSidechain (processor);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Runs the four channels (main left, right, sidechain left, right) block by block; returns the
        main output. */
    std::array<std::vector<float>, 2> run (const std::array<std::vector<float>, 4>& input)
    {
        const int length = (int)input[0].size();
        std::array<std::vector<float>, 2> output{std::vector<float> ((size_t)length),
                                                 std::vector<float> ((size_t)length)};
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (4, blockSize);
        for (int start = 0; start < length; start += blockSize)
        {
            const int n = std::min (blockSize, length - start);
            buffer.setSize (4, n, false, false, true);
            for (int channel = 0; channel < 4; ++channel)
                buffer.copyFrom (channel, 0, input[(size_t)channel].data() + start, n);
            processor.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                std::copy_n (buffer.getReadPointer (channel), n, output[(size_t)channel].begin() + start);
        }
        return output;
    }

    int blockSize;
    VornikGougeProcessor processor;
};

std::vector<float> noise (std::uint32_t seed, int length, float amplitude)
{
    juce::Random random ((juce::int64)seed);
    std::vector<float> out ((size_t)length);
    for (auto& x : out)
        x = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return out;
}

std::vector<float> sine (double frequencyHz, int length, float amplitude)
{
    std::vector<float> out ((size_t)length);
    for (int n = 0; n < length; ++n)
        out[(size_t)n] = amplitude * (float)std::sin (juce::MathConstants<double>::twoPi * frequencyHz * n / 48000.0);
    return out;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

TEST (ProcessorBadInput, ABadMainSampleAtATickHarmsAtMostThatControlInterval)
{
    // Whatever the host's block size, a non-finite or huge main sample on the first sample of a
    // control tick spoils its channel until the next tick (32 samples), not to the end of its block.
    constexpr int length = 8 * 4096, controlInterval = 32;
    constexpr int badAt = 5 * 4096 + 7 * controlInterval; // a tick: the first sample after prepare is one
    const std::pair<const char*, float> badValues[] = {{"NaN", std::numeric_limits<float>::quiet_NaN()},
                                                       {"Inf", std::numeric_limits<float>::infinity()},
                                                       {"1e30", 1.0e30f}};
    const std::array<std::vector<float>, 4> clean{noise (1, length, 0.25f), noise (2, length, 0.25f),
                                                  sine (gouge::bandCentreHz (12), length, 0.8f),
                                                  sine (gouge::bandCentreHz (12), length, 0.8f)};

    for (const int blockSize : {32, 512, 4096})
    {
        const auto cleanOut = SidechainRig (blockSize).run (clean);
        for (const auto& [name, value] : badValues)
        {
            auto input = clean;
            input[0][(size_t)badAt] = value;
            const auto out = SidechainRig (blockSize).run (input);

            int firstHarmed = -1, lastHarmed = -1;
            for (int n = 0; n < length; ++n)
            {
                if (! (std::abs (out[0][(size_t)n]) <= 1.0f))
                {
                    firstHarmed = firstHarmed < 0 ? n : firstHarmed;
                    lastHarmed = n;
                }
            }
            EXPECT_EQ (firstHarmed, badAt) << name << ", blocks of " << blockSize;
            EXPECT_LT (lastHarmed, badAt + controlInterval) << name << ", blocks of " << blockSize;
            EXPECT_TRUE (sameBits (out[1], cleanOut[1]))
                << "the other channel, " << name << ", blocks of " << blockSize;
        }
    }
}

TEST (ProcessorSidechain, OneSidedSidechainCutsAsTheMeanOfBothChannels)
{
    // The sidechain is (left + right) / 2: a tone on one channel alone cuts exactly as half of it on both.
    constexpr int length = 48000;
    const auto main = noise (3, length, 0.25f);
    const auto tone = sine (gouge::bandCentreHz (10), length, 0.8f);
    const auto halfTone = sine (gouge::bandCentreHz (10), length, 0.4f);
    const std::vector<float> silence ((size_t)length, 0.0f);

    SidechainRig both (512);
    const auto expected = both.run ({main, main, halfTone, halfTone});
    ASSERT_GT (both.processor.bandCutDb[10].load(), 3.0f) << "the sidechain must cut for this to mean anything";

    const std::pair<const char*, std::array<std::vector<float>, 4>> cases[] = {
        {"left only", {main, main, tone, silence}},
        {"right only", {main, main, silence, tone}},
    };
    for (const auto& [name, input] : cases)
    {
        SidechainRig rig (512);
        const auto out = rig.run (input);
        EXPECT_TRUE (sameBits (out[0], expected[0])) << name;
        EXPECT_TRUE (sameBits (out[1], expected[1])) << name;
        for (int band = 0; band < gouge::numBands; ++band)
            EXPECT_EQ (rig.processor.bandCutDb[(size_t)band].load(), both.processor.bandCutDb[(size_t)band].load())
                << name << ", band " << band;
    }
}

TEST (ProcessorBypass, ReleasingBypassResumesFromTheFrozenState)
{
    // Bypassed blocks freeze the envelopes, the filter states and the trim ramp: after bypass the
    // output is what the processor gives when those blocks never happened. The trim ramp is half way
    // when bypass starts, and the bypassed blocks carry a different, loud sidechain.
    constexpr int blockSize = 480, before = 40, bypassed = 25, after = 40;
    const int length = (before + after) * blockSize;
    const std::array<std::vector<float>, 4> input{noise (4, length, 0.25f), noise (5, length, 0.25f),
                                                  sine (gouge::bandCentreHz (8), length, 0.7f),
                                                  noise (6, length, 0.5f)};
    const std::array<std::vector<float>, 4> loud{
        noise (7, bypassed * blockSize, 0.9f), noise (8, bypassed * blockSize, 0.9f),
        noise (9, bypassed * blockSize, 1.0f), noise (10, bypassed * blockSize, 1.0f)};

    const auto part = [] (const std::array<std::vector<float>, 4>& signal, int firstBlock, int numBlocks)
    {
        std::array<std::vector<float>, 4> out;
        for (size_t channel = 0; channel < 4; ++channel)
            out[channel].assign (signal[channel].begin() + firstBlock * blockSize,
                                 signal[channel].begin() + (firstBlock + numBlocks) * blockSize);
        return out;
    };

    SidechainRig withBypass (blockSize), without (blockSize);
    for (auto* rig : {&withBypass, &without})
    {
        rig->run (part (input, 0, before - 1));
        setParameter (rig->processor, ParameterIds::outputTrim, -12.0f); // a 960-sample ramp starts
        rig->run (part (input, before - 1, 1));
    }

    setParameter (withBypass.processor, ParameterIds::bypass, 1.0f);
    const auto bypassedOut = withBypass.run (loud);
    EXPECT_TRUE (sameBits (bypassedOut[0], loud[0]));
    setParameter (withBypass.processor, ParameterIds::bypass, 0.0f);

    const auto resumed = withBypass.run (part (input, before, after));
    const auto expected = without.run (part (input, before, after));
    EXPECT_TRUE (sameBits (resumed[0], expected[0]));
    EXPECT_TRUE (sameBits (resumed[1], expected[1]));
    EXPECT_GT (without.processor.bandCutDb[8].load(), 1.0f) << "the sidechain must cut for this to mean anything";
}
