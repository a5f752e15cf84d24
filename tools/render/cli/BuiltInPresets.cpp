/*
 * Parses the embedded preset JSON once and answers name lookups and name lists from that one list.
 */
#include "cli/BuiltInPresets.h"

#include <FactoryPresetData.h>

namespace gouge::render
{
const presets::FactoryPresetList& builtInPresets()
{
    // Parsed at the first call and kept until the program ends, so the pointers findBuiltInPreset
    // returns stay valid.
    static const auto list = presets::parseFactoryPresets (
        juce::String::fromUTF8 (FactoryPresetData::presets_json, FactoryPresetData::presets_jsonSize), "presets.json");
    return list;
}

const presets::FactoryPreset* findBuiltInPreset (const juce::String& name)
{
    const auto wanted = name.trim();
    // The first match wins: a name in any case, a slug only exactly.
    for (const auto& preset : builtInPresets().presets)
        if (preset.name.equalsIgnoreCase (wanted) || preset.slug() == wanted)
            return &preset;

    return nullptr;
}

juce::String builtInPresetNames()
{
    juce::StringArray names;
    for (const auto& preset : builtInPresets().presets)
        names.add (preset.name.quoted());
    return names.joinIntoString (", ");
}
} // namespace gouge::render
