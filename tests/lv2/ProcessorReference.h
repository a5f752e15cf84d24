#pragma once

// What the plug-in's own processor makes of a signal outside any LV2 host: driven directly the
// way a VST3 host drives it, or through the offline renderer. Declared without JUCE types, so
// the host side of the tests stays plain.
#include "Lv2TestHost.h"
#include "Schedule.h"

namespace gouge::lv2test
{
/** The processor driven block by block as a VST3 host does (schedule.beforeActivation set before
    prepareToPlay); sidechain nullptr disables its sidechain bus, and after schedule.sidechainUntil the
    processor is handed no sidechain channels. */
Stereo processDirectly (const Schedule& run, const Stereo& main, const Stereo* sidechain);

/** gouge-render's library on the same inputs and parameters. */
Stereo renderOffline (double sampleRate, const Stereo& main, const Stereo& sidechain,
                      const std::vector<ParameterValue>& parameters);
} // namespace gouge::lv2test
