// Loads the built VST3 bundle from disk the way a DAW does, through JUCE's VST3
// hosting, and checks what a host sees: identity, parameters, buses, audio, state.
#include "engine/ParameterTable.h"
#include "engine/dsp/BandEngine.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{
struct HostedPlugin : ::testing::Test
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        formats.addFormat (new juce::VST3PluginFormat());
        juce::OwnedArray<juce::PluginDescription> found;
        formats.getFormat (0)->findAllTypesForFile (found, GOUGE_VST3_BUNDLE);
        ASSERT_EQ (found.size(), 1) << "bundle: " << GOUGE_VST3_BUNDLE;
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
};

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

juce::AudioProcessor::BusesLayout stereoWithSidechain (juce::AudioChannelSet sidechain)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo(), sidechain);
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return layout;
}
} // namespace

TEST_F (HostedPlugin, IdentityIsWhatTheHostLists)
{
    EXPECT_EQ (description.name, "Vornik Gouge");
    EXPECT_EQ (description.manufacturerName, "Vornik");
    EXPECT_EQ (description.version, "0.1.0");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_FALSE (description.isInstrument);

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_TRUE (instance->hasEditor());
    ASSERT_EQ (instance->getBusCount (true), 2);
    EXPECT_EQ (instance->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2) << "the sidechain is off by default";
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}

TEST_F (HostedPlugin, TenParametersInOrderWithNamesUnitsAndDefaults)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    struct Expected
    {
        const char* name;
        const char* label;
        const char* defaultText;
    };
    const Expected expected[] = {
        {"Amount", "%", "60.0"},  {"Sidechain Gain", "dB", "0.0"}, {"Attack", "ms", "8.0"}, {"Release", "ms", "150"},
        {"Low Freq", "Hz", "20"}, {"High Freq", "Hz", "20000"},    {"Smooth", "%", "25.0"}, {"Mix", "%", "100.0"},
        {"Output", "dB", "0.0"},  {"Bypass", "", "Off"},
    };

    // JUCE's VST3 wrapper may add its own host bypass parameter after ours.
    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (params[i]->getName (100), expected[i].name) << i;
        EXPECT_EQ (params[i]->getLabel(), expected[i].label) << i;
        EXPECT_EQ (params[i]->getCurrentValueAsText(), expected[i].defaultText) << i;
        EXPECT_TRUE (params[i]->isAutomatable()) << i;
    }
}

TEST_F (HostedPlugin, AcceptsAStereoSidechainAndRefusesAMonoOne)
{
    // Through the bundle, a sidechain on both channels, on the left alone and on the right alone gives
    // the processor's output bit for bit. At the default settings (trim 0 dB, exactly unity) the
    // processor's output is its engine's, run here with the settings the processor builds from the
    // parameter table and with denormals flushed as the processor's block does.
    constexpr int numBlocks = 120;
    constexpr int length = numBlocks * blockSize;
    std::vector<float> bass ((size_t)length), kick ((size_t)length);
    for (int n = 0; n < length; ++n)
    {
        const double phase = juce::MathConstants<double>::twoPi * 80.0 * n / sampleRate;
        bass[(size_t)n] = 0.25f * (float)std::sin (phase);
        kick[(size_t)n] = 0.9f * (float)std::sin (phase * 1.1);
    }
    const std::vector<float> silence ((size_t)length, 0.0f);

    struct Case
    {
        const char* name;
        const std::vector<float>& sidechainLeft;
        const std::vector<float>& sidechainRight;
    };
    const Case cases[] = {{"both channels", kick, kick}, {"left only", kick, silence}, {"right only", silence, kick}};

    for (const auto& c : cases)
    {
        const auto instance = load();
        ASSERT_NE (instance, nullptr);
        EXPECT_FALSE (instance->setBusesLayout (stereoWithSidechain (juce::AudioChannelSet::mono())));
        ASSERT_TRUE (instance->setBusesLayout (stereoWithSidechain (juce::AudioChannelSet::stereo())));
        ASSERT_EQ (instance->getTotalNumInputChannels(), 4);
        instance->prepareToPlay (sampleRate, blockSize);

        // Settings at the ends and the middle of their ranges, where the normalised value the host sets
        // gives the parameter's value exactly; the engine settings are those values scaled as the
        // processor scales them.
        const std::map<juce::String, float> normalised{{"amount", 1.0f},  {"scGain", 0.5f},  {"attack", 0.0f},
                                                       {"release", 1.0f}, {"lowFreq", 0.0f}, {"highFreq", 1.0f},
                                                       {"smooth", 0.0f},  {"mix", 1.0f}};
        gouge::EngineSettings settings;
        for (size_t index = 0; index < gouge::parameterTable.size(); ++index)
        {
            const auto& parameter = gouge::parameterTable[index];
            if (parameter.engineField == nullptr)
                continue;
            const float value = normalised.at (parameter.id);
            instance->getParameters()[(int)index]->setValueNotifyingHost (value);
            const juce::NormalisableRange<float> range (parameter.start, parameter.end, parameter.interval,
                                                        parameter.skew);
            settings.*parameter.engineField =
                range.snapToLegalValue (range.convertFrom0to1 (value)) * parameter.engineScale;
        }

        gouge::BandEngine engine;
        engine.prepare (sampleRate);
        std::vector<float> expectedLeft = bass, expectedRight = bass;

        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        double inputSquares = 0.0, outputSquares = 0.0;
        for (int start = 0; start < length; start += blockSize)
        {
            buffer.copyFrom (0, 0, bass.data() + start, blockSize);
            buffer.copyFrom (1, 0, bass.data() + start, blockSize);
            buffer.copyFrom (2, 0, c.sidechainLeft.data() + start, blockSize);
            buffer.copyFrom (3, 0, c.sidechainRight.data() + start, blockSize);
            instance->processBlock (buffer, midi);
            {
                const juce::ScopedNoDenormals noDenormals;
                engine.process (expectedLeft.data() + start, expectedRight.data() + start,
                                c.sidechainLeft.data() + start, c.sidechainRight.data() + start, blockSize, settings);
            }

            for (int n = 0; n < blockSize; ++n)
            {
                ASSERT_EQ (bitsOf (buffer.getSample (0, n)), bitsOf (expectedLeft[(size_t)(start + n)]))
                    << c.name << ", left, sample " << start + n;
                ASSERT_EQ (bitsOf (buffer.getSample (1, n)), bitsOf (expectedRight[(size_t)(start + n)]))
                    << c.name << ", right, sample " << start + n;
            }
            if (start >= length / 2)
            {
                for (int n = 0; n < blockSize; ++n)
                {
                    inputSquares += (double)bass[(size_t)(start + n)] * bass[(size_t)(start + n)];
                    outputSquares += (double)buffer.getSample (0, n) * buffer.getSample (0, n);
                }
            }
        }
        EXPECT_LT (10.0 * std::log10 (outputSquares / inputSquares), -2.0) << c.name << ": the sidechain cuts the bass";
        instance->releaseResources();
    }
}

TEST_F (HostedPlugin, StateSavedFromOneInstanceRestoresInAnother)
{
    const auto first = load();
    const auto second = load();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    const float values[] = {0.1f, 0.2f, 0.3f, 0.45f, 0.5f, 0.65f, 0.7f, 0.8f, 0.95f, 1.0f};
    for (int i = 0; i < 10; ++i)
        first->getParameters()[i]->setValueNotifyingHost (values[i]);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), (int)state.getSize());

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (second->getParameters()[i]->getCurrentValueAsText(),
                   first->getParameters()[i]->getCurrentValueAsText())
            << first->getParameters()[i]->getName (100);
    EXPECT_EQ (second->getParameters()[9]->getCurrentValueAsText(), "On");
}
