#pragma once

namespace gouge
{
/** One second-order section's coefficients, a0 divided out. */
struct BiquadCoeffs
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** Band-pass with 0 dB peak gain at Q = 3 (Audio EQ Cookbook); centres above 0.45 x rate are designed at
    0.45 x rate. The cut sections' peaking design is the kernel's (BandKernel.h). */
BiquadCoeffs designBandPass (double centreHz, double sampleRate) noexcept;
} // namespace gouge
