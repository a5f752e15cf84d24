/*
 * Plays a whole signal through a fresh plug-in instance, block by block, with the habits the
 * caller picks. Each block's slice of the source is copied into short port buffers, the instance
 * runs over them, and the output is copied back to the same offset in the result. Set-up keeps a
 * fixed order: restored state, atom ports, connections that are made only once, then activate. NaN
 * marks samples nobody wrote, so a gap can't pass for silence.
 */
#include "HostRun.h"

#include <cmath>
#include <stdexcept>

namespace gouge::lv2test
{
Stereo runInHost (Lv2Bundle& bundle, const Schedule& schedule, const HostBehaviour& host, const Stereo& main,
                  const Stereo* sidechain)
{
    const auto maxBlock = schedule.blocks.longest();
    Lv2Instance instance (bundle, {schedule.sampleRate, (int32_t)maxBlock});
    if (! instance.isValid())
        throw std::runtime_error ("the plug-in refused a well-behaved host");

    // The host's own port buffers, refilled every block.
    Stereo input (maxBlock), sidechainInput (maxBlock), output (maxBlock);
    const auto quietNaN = std::nanf ("");
    Stereo result (main.size());
    std::fill (result.left.begin(), result.left.end(), quietNaN);
    std::fill (result.right.begin(), result.right.end(), quietNaN);

    // Both limits are compared with the block's first sample, so a port comes or goes only at a
    // block boundary. With connectEveryBlock off, the single call passes 0, and that choice holds
    // for the whole run.
    const auto connectPorts = [&] (size_t start)
    {
        const bool outputsConnected = start >= host.outputsFrom;
        const bool sidechainConnected = sidechain != nullptr && start < schedule.sidechainUntil;
        auto& mainIn = host.inPlace ? output : input;

        instance.connect ("input_l", mainIn.left.data());
        instance.connect ("input_r", mainIn.right.data());
        instance.connect ("sidechain_l", sidechainConnected ? sidechainInput.left.data() : nullptr);
        instance.connect ("sidechain_r", sidechainConnected ? sidechainInput.right.data() : nullptr);
        instance.connect ("output_l", outputsConnected ? output.left.data() : nullptr);
        instance.connect ("output_r", outputsConnected ? output.right.data() : nullptr);
    };

    if (! host.savedState.empty())
        instance.restoreState (host.savedState);
    if (host.atomPorts)
        instance.connectAtomPorts();
    if (! host.connectEveryBlock)
        connectPorts (0);
    if (host.activates)
        instance.activate();

    auto nextChange = schedule.changes.begin();

    schedule.blocks.forEachBlock (
        main.size(),
        [&] (size_t start, uint32_t length)
        {
            // The iterator never goes back, so changes must be sorted by atSample. One that falls
            // inside a block waits for the next: with blocks starting at 0 and 256, a change at
            // 100 is sent before 256.
            for (; nextChange != schedule.changes.end() && nextChange->atSample <= start; ++nextChange)
                instance.setParameter (nextChange->parameter.id, nextChange->parameter.value);

            for (int channel = 0; channel < 2; ++channel)
            {
                auto& mainIn = (host.inPlace ? output : input).channel (channel);
                std::copy_n (main.channel (channel).begin() + (long)start, length, mainIn.begin());
                // In place, this buffer already holds the input just copied, and filling it would
                // erase the signal.
                if (! host.inPlace)
                    std::fill (output.channel (channel).begin(), output.channel (channel).end(), quietNaN);
                if (sidechain != nullptr)
                    std::copy_n (sidechain->channel (channel).begin() + (long)start, length,
                                 sidechainInput.channel (channel).begin());
            }

            if (host.connectEveryBlock)
                connectPorts (start);
            if (host.zeroLengthRuns)
                instance.run (0);

            instance.run (length);

            if (start >= host.outputsFrom)
                for (int channel = 0; channel < 2; ++channel)
                    std::copy_n (output.channel (channel).begin(), length,
                                 result.channel (channel).begin() + (long)start);
        });

    return result;
}
} // namespace gouge::lv2test
