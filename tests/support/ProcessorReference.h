#pragma once

// What the plug-in's own processor makes of a signal outside the host under test (LV2, CLAP): driven
// directly the way a VST3 host drives it, or through the offline renderer. Declared without JUCE
// types, so the host side of the tests stays plain.
#include "support/HostSchedule.h"
#include "support/HostSignals.h"

namespace gouge::hosttest
{
/** The processor driven block by block as a VST3 host does (schedule.beforeActivation set before
    prepareToPlay); sidechain nullptr disables its sidechain bus, and after schedule.sidechainUntil the
    processor is handed no sidechain channels. */
Stereo processDirectly (const Schedule& run, const Stereo& main, const Stereo* sidechain);

/** gouge-render's library on the same inputs and parameters. */
Stereo renderOffline (double sampleRate, const Stereo& main, const Stereo& sidechain,
                      const std::vector<ParameterValue>& parameters);
} // namespace gouge::hosttest
