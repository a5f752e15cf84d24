#pragma once

#include <cmath>

namespace gouge
{
/** Number of analysis and cut bands. */
inline constexpr int numBands = 32;

/** Samples between two control ticks (band levels, cut law, filter design). */
inline constexpr int controlInterval = 32;

/** Centre of band i (0 = lowest) in Hz: 25 * 720^(i/31), evaluated in single precision.
    Internal linkage: the kernel files include this header, and a shared copy compiled with
    AVX-512 could be the one the linker keeps for everyone. */
static inline float bandCentreHz (int band) noexcept
{
    return 25.0f * std::pow (720.0f, static_cast<float> (band) / 31.0f);
}
} // namespace gouge
