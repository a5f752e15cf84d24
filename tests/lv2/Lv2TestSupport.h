#pragma once

#include "Lv2TestHost.h"
#include "Schedule.h"

#include <gtest/gtest.h>

#include <cstring>

namespace gouge::lv2test
{
/** The built bundle, loaded once per test program. */
inline Lv2Bundle& getBundle()
{
    static Lv2Bundle bundle;
    return bundle;
}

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

/** Blocks of varying length up to the announced bound (512), some of them single samples. */
inline const BlockPlan varyingBlocks{{512, 1, 37, 300, 512, 64, 7, 511, 128, 2}};
} // namespace gouge::lv2test
