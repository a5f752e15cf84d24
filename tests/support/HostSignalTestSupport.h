#pragma once

// What the host tests (LV2, CLAP) share: the signals, the schedule that drives both the host under
// test and the reference, the reference itself, and the bit comparison of their outputs.
#include "support/HostSchedule.h"
#include "support/HostSignals.h"
#include "support/ProcessorReference.h"

#include <gtest/gtest.h>

#include <cstring>

namespace gouge::hosttest
{
/** Bit-equal from sample `from` on, NaN included; the first difference is reported. */
inline void expectSameSamples (const Stereo& actual, const Stereo& expected, size_t from = 0)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (int channel = 0; channel < 2; ++channel)
        for (size_t n = from; n < actual.size(); ++n)
            if (std::memcmp (&actual.channel (channel)[n], &expected.channel (channel)[n], sizeof (float)) != 0)
            {
                ADD_FAILURE() << "channel " << channel << " differs first at sample " << n << ": "
                              << actual.channel (channel)[n] << " instead of " << expected.channel (channel)[n];
                return;
            }
}

inline bool sameSamples (const Stereo& a, const Stereo& b) { return a.left == b.left && a.right == b.right; }
} // namespace gouge::hosttest
