#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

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
