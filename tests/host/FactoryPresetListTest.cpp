// The factory preset list as the build reads it: a list it accepts becomes presets with every
// parameter in table order, and a list a preset writer must not turn into files is refused with
// the reason (a host would otherwise round, clamp or drop the value without a word).
#include "FactoryPresets.h"
#include "engine/ParameterTable.h"

#include <gtest/gtest.h>

namespace gouge::presets
{
namespace
{
FactoryPresetList readText (const juce::String& json)
{
    const juce::TemporaryFile file (".json");
    EXPECT_TRUE (file.getFile().replaceWithText (json));
    return readFactoryPresets (file.getFile());
}
} // namespace

TEST (FactoryPresetList, GivesEveryParameterWithTheDefaultsOfThoseLeftOut)
{
    const auto list = readText (R"({ "presets": [ { "name": "Kick Against Bass!", "about": "On the bass.",
                                                     "values": { "release": 110, "attack": 2.5 } } ] })");
    ASSERT_TRUE (list.error.isEmpty()) << list.error;
    ASSERT_EQ (list.presets.size(), 1u);

    const auto& preset = list.presets[0];
    EXPECT_EQ (preset.name, "Kick Against Bass!");
    EXPECT_EQ (preset.slug(), "kick-against-bass");
    ASSERT_EQ (preset.values.size(), parameterTable.size());
    for (size_t index = 0; index < parameterTable.size(); ++index)
    {
        const auto& value = preset.values[index];
        const auto& parameter = parameterTable[index];
        EXPECT_EQ (value.parameterId, parameter.id);
        if (value.parameterId == "release")
            EXPECT_TRUE (value.given && value.value == 110.0f);
        else if (value.parameterId == "attack")
            EXPECT_TRUE (value.given && value.value == 2.5f);
        else
            EXPECT_TRUE (! value.given && value.value == parameter.defaultValue) << parameter.id;
    }
}

TEST (FactoryPresetList, RefusesWhatAPresetCannotHold)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({ "presets": [ { "name": "A", "values": { "loudness": 3 } } ] })", "A: unknown parameter 'loudness'"},
        {R"({ "presets": [ { "name": "A", "values": { "amount": 101 } } ] })", "A: 'amount' = 101 is outside 0..100"},
        {R"({ "presets": [ { "name": "A", "values": { "release": 4 } } ] })", "A: 'release' = 4 is outside 5..1000"},
        {R"({ "presets": [ { "name": "A", "values": { "release": 110.5 } } ] })",
         "A: 'release' = 110.5 is not on its step of 1"},
        {R"({ "presets": [ { "name": "A", "values": { "amount": "lots" } } ] })", "A: 'amount' must be a number"},
        {R"({ "presets": [ { "name": "A", "values": [ 1, 2 ] } ] })", "A: \"values\" must be an object"},
        {R"({ "presets": [ { "name": "A", "values": {} }, { "name": "a", "values": {} } ] })", "two presets named 'a'"},
        {R"({ "presets": [ { "name": " ", "values": {} } ] })", "a preset without a name"},
        {R"({ "presets": [] })", "no \"presets\" list"},
        {R"({ "presets": [ )", ""},
    };

    for (const auto& [json, reason] : cases)
    {
        const auto list = readText (json);
        EXPECT_TRUE (list.presets.empty()) << json;
        EXPECT_FALSE (list.error.isEmpty()) << json;
        EXPECT_TRUE (list.error.contains (reason)) << json << " -> " << list.error;
    }
}

TEST (FactoryPresetList, TheShippedListReads)
{
    const auto list = readFactoryPresets (juce::File (GOUGE_PRESET_DATA));
    EXPECT_TRUE (list.error.isEmpty()) << list.error;
    EXPECT_FALSE (list.presets.empty());
}
} // namespace gouge::presets
