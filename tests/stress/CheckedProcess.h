#pragma once

#include "HostedPlugin.h"
#include "StressSignals.h"

#include <string>

namespace gouge::stress
{
/** Processes one block and checks it: nothing allocated and no lock but the framework wrapper's
    taken inside processBlock, and the output channels clean (findOutputFault). Adds a gtest failure
    naming the context and returns false at the first fault. Safe to call from any thread. */
bool processChecked (HostedPlugin& plugin, juce::AudioBuffer<float>& buffer, const std::string& context,
                     float limit = maxOutputForUnitInput);
} // namespace gouge::stress
