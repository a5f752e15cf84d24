#pragma once

// One pass of a signal through an LV2 instance, with the port connections a given host makes.
#include "Lv2TestHost.h"
#include "support/HostSchedule.h"
#include "support/HostSignals.h"

#include <string>

namespace gouge::lv2test
{
using namespace hosttest; // the signals and schedules shared with the CLAP host tests

struct HostBehaviour
{
    bool connectEveryBlock = true; // false: once, before activate (otherwise after it, every block)
    bool activates = true;         // false: run without ever calling activate
    bool inPlace = false;          // main input and output share one buffer per channel
    bool atomPorts = true;         // the control input and notification output connected
    bool zeroLengthRuns = false;   // a run of no samples before every block
    size_t outputsFrom = 0;        // the outputs are left unconnected before this sample
    std::string savedState;        // when not empty, restored into the new instance before activate
};

/** The main signal (and the sidechain, when not nullptr) through a new instance of the bundle's
    plug-in, announcing the schedule's longest block; samples before outputsFrom are NaN. */
Stereo runInHost (Lv2Bundle& bundle, const Schedule& schedule, const HostBehaviour& host, const Stereo& main,
                  const Stereo* sidechain);
} // namespace gouge::lv2test
