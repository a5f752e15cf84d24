#pragma once

#include "engine/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <map>

namespace gouge::stress
{
/** The parameter values (in their own units, by ID) held in a host's state block of the plug-in:
    the framework's host wraps the plug-in's own block (the parameter tree as XML) in its own XML.
    Empty when the block holds no readable plug-in state. */
std::map<juce::String, float> parameterValuesInHostState (const juce::MemoryBlock& hostState);
} // namespace gouge::stress

namespace gouge::stress
{
/** The ten parameters as the host must see them (name, ID, range in their own units), in the plug-in's order. */
inline constexpr const auto& pluginParameters = gouge::parameterTable;

/** The host's index of each of them. */
using ParameterIndices = std::array<int, gouge::parameterTable.size()>;

/** The host's indices of the parameters found by name (the host lists a wrapper bypass too);
    -1 for one that is missing. */
ParameterIndices findPluginParameters (juce::AudioPluginInstance& instance);
} // namespace gouge::stress
