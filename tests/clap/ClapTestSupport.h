#pragma once

// What the CLAP tests share: the built bundle, a run of a signal through an instance on a schedule,
// and the schedule the wrapper's event placement makes of it for the reference.
#include "ClapTestHost.h"
#include "engine/ParameterTable.h"
#include "support/HostSignalTestSupport.h" // shared with the LV2 host tests

#include <gtest/gtest.h>

namespace gouge::claptest
{
using hosttest::BlockPlan;
using hosttest::ParameterChange;
using hosttest::ParameterValue;
using hosttest::Schedule;
using hosttest::Stereo;

inline constexpr const char* pluginId = "example.vornik.gouge";

/** The built bundle, opened once per test program. */
inline ClapBundle& getBundle()
{
    static ClapBundle bundle (GOUGE_CLAP_BUNDLE);
    return bundle;
}

/** The CLAP id of a parameter given by our parameter ID, found by its name. */
inline clap_id clapIdOf (const ClapInstance& plugin, const char* parameterId)
{
    return plugin.parameterNamed (describeParameter (parameterId).name);
}

/** The main signal (and the sidechain, when not nullptr) through the instance, activated at the
    schedule's rate with its longest block; each change is an event at its own sample of the block
    that holds it. The sidechain port is left unconnected from schedule.sidechainUntil on. */
inline Stereo runThroughPlugin (ClapInstance& plugin, const Schedule& schedule, const Stereo& main,
                                const Stereo* sidechain)
{
    Stereo output (main.size());
    if (! plugin.activate (schedule.sampleRate, schedule.blocks.longest()))
    {
        ADD_FAILURE() << "activate failed";
        return output;
    }

    auto nextChange = schedule.changes.begin();
    schedule.blocks.forEachBlock (
        main.size(),
        [&] (size_t start, uint32_t length)
        {
            std::vector<ParameterEvent> events;
            for (; nextChange != schedule.changes.end() && nextChange->atSample < start + length; ++nextChange)
                events.push_back ({(uint32_t)(std::max (nextChange->atSample, start) - start),
                                   clapIdOf (plugin, nextChange->parameter.id.c_str()), nextChange->parameter.value});

            const float* in[2]{main.left.data() + start, main.right.data() + start};
            float* out[2]{output.left.data() + start, output.right.data() + start};
            const bool withSidechain = sidechain != nullptr && start < schedule.sidechainUntil;
            const float* side[2]{};
            if (withSidechain)
            {
                side[0] = sidechain->left.data() + start;
                side[1] = sidechain->right.data() + start;
            }

            EXPECT_NE (plugin.process (in, out, withSidechain ? side : nullptr, length, events), CLAP_PROCESS_ERROR);
        });

    plugin.deactivate();
    return output;
}

/** The schedule with every change moved to the start of the block that holds it: where a wrapper
    that applies a block's events before the block puts them. */
inline Schedule changesAtBlockStarts (const Schedule& schedule, size_t totalSamples)
{
    auto moved = schedule;
    for (auto& change : moved.changes)
        schedule.blocks.forEachBlock (totalSamples,
                                      [&] (size_t start, uint32_t length)
                                      {
                                          if (change.atSample >= start && change.atSample < start + length)
                                              change.atSample = start;
                                      });
    return moved;
}
} // namespace gouge::claptest
