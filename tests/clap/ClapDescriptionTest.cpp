// What the CLAP says of itself to a host: its descriptor, its audio ports, its parameters with their
// ranges, defaults and texts, and its state, which is the processor's own (what the VST3 saves).
#include "ClapTestSupport.h"
#include "engine/ParameterIds.h"
#include "engine/VornikGougeProcessor.h"

#include <clap/ext/audio-ports.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace gouge::claptest
{
namespace
{
TEST (ClapBundleEntry, OffersOnePluginWithOurIdNameAndFeatures)
{
    const auto* entry = getBundle().getEntry();
    ASSERT_NE (entry, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (entry->clap_version));

    const auto* factory = getBundle().getFactory();
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);

    const auto* descriptor = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_STREQ (descriptor->id, pluginId);
    EXPECT_STREQ (descriptor->name, "Vornik Gouge");
    EXPECT_STREQ (descriptor->vendor, "Vornik");
    EXPECT_STREQ (descriptor->version, "0.1.0");

    std::set<std::string> features;
    for (auto* feature = descriptor->features; feature != nullptr && *feature != nullptr; ++feature)
        features.insert (*feature);
    EXPECT_EQ (features, (std::set<std::string>{CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_MIXING,
                                                CLAP_PLUGIN_FEATURE_STEREO}));
}

TEST (ClapBundleEntry, MakesNothingForAnotherId)
{
    ClapInstance other (getBundle(), "example.vornik.other");
    EXPECT_EQ (other.get(), nullptr);
}

//==============================================================================
struct PortCase
{
    bool isInput;
    uint32_t index;
    const char* name;
    bool isMain;
    bool inPlaceWithMain; // paired with the main port of the other side
};

void PrintTo (const PortCase& port, std::ostream* stream) { *stream << port.name; }

const PortCase portCases[]{
    {true, 0, "Input", true, true},
    {true, 1, "Sidechain", false, false},
    {false, 0, "Output", true, true},
};

class ClapAudioPorts : public ::testing::TestWithParam<PortCase>
{
};

TEST_P (ClapAudioPorts, AreStereoAndOnlyTheMainPairIsMain)
{
    const auto& expected = GetParam();
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    const auto* ports = plugin.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);
    ASSERT_EQ (ports->count (plugin.get(), true), 2u);
    ASSERT_EQ (ports->count (plugin.get(), false), 1u);

    clap_audio_port_info info{};
    ASSERT_TRUE (ports->get (plugin.get(), expected.index, expected.isInput, &info));
    EXPECT_STREQ (info.name, expected.name);
    EXPECT_EQ (info.channel_count, 2u);
    EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
    EXPECT_EQ ((info.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0, expected.isMain);

    if (expected.inPlaceWithMain)
    {
        clap_audio_port_info other{};
        ASSERT_TRUE (ports->get (plugin.get(), 0, ! expected.isInput, &other));
        EXPECT_EQ (info.in_place_pair, other.id);
    }
    else
    {
        EXPECT_EQ (info.in_place_pair, CLAP_INVALID_ID);
    }
}

INSTANTIATE_TEST_SUITE_P (EveryPort, ClapAudioPorts, ::testing::ValuesIn (portCases),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
TEST (ClapParameters, AreTheTenInOrderWithTheirOwnRangesAndDefaults)
{
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    const auto parameters = plugin.parameters();
    ASSERT_EQ (parameters.size(), parameterTable.size());

    std::set<clap_id> ids;
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        const auto& described = parameterTable[index];
        const auto& info = parameters[index];
        SCOPED_TRACE (described.id);
        ids.insert (info.id);

        EXPECT_EQ (info.name, described.name);
        // Plain values: the parameter's own range, not 0 to 1.
        EXPECT_EQ (info.minimum, (double)described.start);
        EXPECT_EQ (info.maximum, (double)described.end);
        EXPECT_FLOAT_EQ ((float)info.defaultValue, described.defaultValue);
        EXPECT_FLOAT_EQ ((float)plugin.parameterValue (info.id), described.defaultValue);
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, described.isSwitch);
    }
    EXPECT_EQ (ids.size(), parameters.size()) << "two parameters share a CLAP id";
}

// A host that asks for an id the plug-in never listed (a stale automation lane) gets a refusal.
TEST (ClapParameters, UnknownIdsAreRefused)
{
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    const auto* params = plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    clap_id unknown = 12345;
    for (const auto& info : plugin.parameters())
        ASSERT_NE (info.id, unknown);

    // The wrapper's checks (clap-helpers) refuse it before the wrapper looks the id up, and say so.
    plugin.misbehavingOnPurpose = true;
    double value = -1.0;
    char text[64] = {};
    EXPECT_FALSE (params->get_value (plugin.get(), unknown, &value));
    EXPECT_FALSE (params->value_to_text (plugin.get(), unknown, 0.5, text, sizeof text));
    EXPECT_FALSE (params->text_to_value (plugin.get(), unknown, "1.0", &value));
    EXPECT_EQ (plugin.misbehaviourReports, 3);
    plugin.misbehavingOnPurpose = false;
    EXPECT_EQ (plugin.parameters().size(), parameterTable.size()) << "the question added a parameter";
}

//==============================================================================
struct TextCase
{
    const char* parameterId;
    double value;
    const char* text;
};

void PrintTo (const TextCase& text, std::ostream* stream) { *stream << text.parameterId << " " << text.text; }

// CLAP has no unit field: the unit is in the text. Whole-step parameters show no decimals.
const TextCase textCases[]{
    {ParameterIds::amount, 60.0, "60.0 %"},
    {ParameterIds::scGain, -12.5, "-12.5 dB"},
    {ParameterIds::attack, 8.0, "8.0 ms"},
    {ParameterIds::release, 150.0, "150 ms"},
    {ParameterIds::lowFreq, 20.0, "20 Hz"},
    {ParameterIds::highFreq, 20000.0, "20000 Hz"},
    {ParameterIds::smooth, 25.0, "25.0 %"},
    {ParameterIds::mix, 100.0, "100.0 %"},
    {ParameterIds::outputTrim, -24.0, "-24.0 dB"},
    {ParameterIds::bypass, 0.0, "Off"},
    {ParameterIds::bypass, 1.0, "On"},
};

class ClapParameterTexts : public ::testing::TestWithParam<TextCase>
{
};

TEST_P (ClapParameterTexts, CarryTheUnitAndReadBack)
{
    const auto& expected = GetParam();
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    const auto id = clapIdOf (plugin, expected.parameterId);

    EXPECT_EQ (plugin.valueToText (id, expected.value), expected.text);

    double readBack = -1.0;
    ASSERT_TRUE (plugin.textToValue (id, expected.text, readBack));
    EXPECT_NEAR (readBack, expected.value, 1e-3);
}

INSTANTIATE_TEST_SUITE_P (EveryParameter, ClapParameterTexts, ::testing::ValuesIn (textCases),
                          [] (const auto& paramInfo) {
                              return std::string (paramInfo.param.parameterId) + "_" + std::to_string (paramInfo.index);
                          });

// A host with a small text buffer gets the text's start, terminated inside the buffer.
TEST (ClapParameterTexts, ATextFillingTheBufferEndsInIt)
{
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    const auto* params = plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    const auto release = clapIdOf (plugin, ParameterIds::release);

    char text[16];
    std::fill (std::begin (text), std::end (text), 'X');
    ASSERT_TRUE (params->value_to_text (plugin.get(), release, 150.0, text, 5));
    EXPECT_EQ (std::string (text, strnlen (text, 5)), "150 ");
    EXPECT_EQ (text[5], 'X') << "wrote past the buffer";
}

TEST (ClapParameterTexts, EveryValueAHostShowsReadsBackAsItself)
{
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    for (const auto& info : plugin.parameters())
        for (const double fraction : {0.0, 0.013, 0.37, 0.5, 0.999, 1.0})
        {
            const double value = info.minimum + fraction * (info.maximum - info.minimum);
            const auto text = plugin.valueToText (info.id, value);
            double readBack = -1.0;
            ASSERT_TRUE (plugin.textToValue (info.id, text, readBack));
            // The text is rounded to the parameter's step; it reads back as the same text.
            EXPECT_EQ (plugin.valueToText (info.id, readBack), text) << info.name << " at " << value;
        }
}

//==============================================================================
// Non-default values for every parameter, set through params.flush as a host restores a session.
std::vector<ParameterValue> unusualSettings()
{
    return {{ParameterIds::amount, 83.4f},   {ParameterIds::scGain, 6.5f},   {ParameterIds::attack, 2.5f},
            {ParameterIds::release, 420.0f}, {ParameterIds::lowFreq, 60.0f}, {ParameterIds::highFreq, 9000.0f},
            {ParameterIds::smooth, 40.0f},   {ParameterIds::mix, 75.0f},     {ParameterIds::outputTrim, -3.5f},
            {ParameterIds::bypass, 1.0f}};
}

void flushSettings (ClapInstance& plugin, const std::vector<ParameterValue>& settings)
{
    std::vector<ParameterEvent> events;
    for (const auto& setting : settings)
        events.push_back ({0, clapIdOf (plugin, setting.id.c_str()), setting.value});
    plugin.flush (events);
}

TEST (ClapState, IsWhatTheProcessorSavesForTheSameSettings)
{
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    flushSettings (plugin, unusualSettings());

    VornikGougeProcessor processor; // what the VST3 saves is this processor's getStateInformation
    for (const auto& setting : unusualSettings())
    {
        auto* parameter = processor.parameters.getParameter (setting.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
    }
    juce::MemoryBlock expected;
    processor.getStateInformation (expected);

    const auto saved = plugin.saveState();
    ASSERT_EQ (saved.size(), expected.getSize());
    EXPECT_TRUE (std::equal (saved.begin(), saved.end(), static_cast<const uint8_t*> (expected.getData())));
}

TEST (ClapState, RestoresEveryParameterInAnotherInstance)
{
    std::vector<uint8_t> saved;
    {
        ClapInstance first (getBundle(), pluginId);
        ASSERT_NE (first.get(), nullptr);
        flushSettings (first, unusualSettings());
        saved = first.saveState();
    }

    ClapInstance second (getBundle(), pluginId);
    ASSERT_NE (second.get(), nullptr);
    ASSERT_TRUE (second.loadState (saved));
    for (const auto& setting : unusualSettings())
        EXPECT_NEAR (second.parameterValue (clapIdOf (second, setting.id.c_str())), setting.value,
                     1e-3 * std::max (1.0f, std::abs (setting.value)))
            << setting.id;
    EXPECT_EQ (second.saveState(), saved);
}

std::vector<uint8_t> garbageBytes()
{
    std::vector<uint8_t> garbage (3000);
    for (size_t n = 0; n < garbage.size(); ++n)
        garbage[n] = (uint8_t)(n * 37 + 11);
    return garbage;
}

TEST (ClapState, WhatCannotBeReadChangesNothing)
{
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    flushSettings (plugin, unusualSettings());
    const auto before = plugin.saveState();

    // Empty: the wrapper refuses it. Garbage: the wrapper reports it read, the processor ignores it.
    EXPECT_FALSE (plugin.loadState ({}));
    EXPECT_EQ (plugin.saveState(), before) << "after an empty state";
    plugin.loadState (garbageBytes());
    EXPECT_EQ (plugin.saveState(), before) << "after garbage";
}
} // namespace
} // namespace gouge::claptest
