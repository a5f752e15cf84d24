#pragma once

#include "FactoryPresets.h"

namespace gouge::render
{
/** The factory presets as built into the renderer (the installed program has no data folder),
    read once; an empty list with the error if the built-in copy cannot be read. */
const presets::FactoryPresetList& builtInPresets();

/** The factory preset a user names: its name in any case ("kick against bass") or its file word
    ("kick-against-bass"); nullptr when none matches. */
const presets::FactoryPreset* findBuiltInPreset (const juce::String& name);

/** The presets' names, quoted and separated by commas, for messages and --help. */
juce::String builtInPresetNames();
} // namespace gouge::render
