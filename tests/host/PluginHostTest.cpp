// Loads the built VST3 bundle from disk the way a DAW does, through JUCE's VST3
// hosting, and checks what a host sees: identity, parameters, buses, audio, state.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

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
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    EXPECT_FALSE (instance->setBusesLayout (stereoWithSidechain (juce::AudioChannelSet::mono())));
    ASSERT_TRUE (instance->setBusesLayout (stereoWithSidechain (juce::AudioChannelSet::stereo())));
    EXPECT_EQ (instance->getTotalNumInputChannels(), 4);

    // A loud sidechain and a quiet main signal: the block comes back finite, and the
    // main signal is changed by at most the cut the plug-in may apply (24 dB).
    instance->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 50; ++block)
    {
        for (int n = 0; n < blockSize; ++n)
        {
            const float phase = (float)(block * blockSize + n) / (float)sampleRate;
            const float bass = 0.25f * std::sin (juce::MathConstants<float>::twoPi * 80.0f * phase);
            buffer.setSample (0, n, bass);
            buffer.setSample (1, n, bass);
            buffer.setSample (2, n, 0.9f * std::sin (juce::MathConstants<float>::twoPi * 80.0f * phase));
            buffer.setSample (3, n, buffer.getSample (2, n));
        }
        instance->processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < blockSize; ++n)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, n)));
    }
    EXPECT_LE (buffer.getMagnitude (0, 0, blockSize), 0.26f);
    instance->releaseResources();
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
