/*
 * Resamples by summing, for each output sample, the input samples around its instant, weighted by
 * a Blackman-windowed sinc. The constructor tabulates one side of the symmetric kernel; process
 * then reads it through kernelAt without changing the object.
 */
#include "SincResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gouge::render
{
namespace
{
// Keeps the pass band clear of the transition band at the lower of the two Nyquist frequencies.
constexpr double passBandShare = 0.95;
} // namespace

// Each initialiser uses the one before, so the member order matters. From 96000 to 48000: step 2,
// cutoff 0.475, halfWidth about 33.7.
SincResampler::SincResampler (double sourceRate, double targetRate)
    : sourceStep (sourceRate / targetRate)
    , cutoff (passBandShare * std::min (1.0, targetRate / sourceRate))
    , halfWidth (zeroCrossings / cutoff)
{
    // The two spare entries leave kernelAt a right-hand neighbour up to the kernel's edge.
    const auto numEntries = (size_t)std::ceil (halfWidth * tableStepsPerSample) + 2;
    table.resize (numEntries);

    for (size_t index = 0; index < numEntries; ++index)
    {
        const double distance = (double)index / tableStepsPerSample;
        const double phase = std::numbers::pi * cutoff * distance;
        const double sinc = index == 0 ? 1.0 : std::sin (phase) / phase;
        const double windowPosition = std::min (distance / halfWidth, 1.0);
        const double blackman = 0.42 + 0.5 * std::cos (std::numbers::pi * windowPosition) +
                                0.08 * std::cos (2.0 * std::numbers::pi * windowPosition);
        // Scaling by cutoff keeps the pass-band gain near 1 as the kernel widens.
        table[index] = (float)(cutoff * sinc * blackman);
    }
}

float SincResampler::kernelAt (double distance) const noexcept
{
    const double position = distance * tableStepsPerSample;
    const auto index = (size_t)position;
    if (index + 1 >= table.size())
        return 0.0f;

    const auto fraction = (float)(position - (double)index);
    return table[index] + fraction * (table[index + 1] - table[index]);
}

void SincResampler::process (const float* input, int numInput, float* output, int numOutput) const
{
    const int reach = (int)std::ceil (halfWidth);

    for (int outputIndex = 0; outputIndex < numOutput; ++outputIndex)
    {
        // Multiplying instead of accumulating the step keeps rounding errors from building up.
        const double time = outputIndex * sourceStep;
        const auto centre = (int)std::floor (time);
        // Clipping to the input makes samples outside it count as zero.
        const int first = std::max (centre - reach + 1, 0);
        const int last = std::min (centre + reach, numInput - 1);

        double sum = 0.0;
        for (int inputIndex = first; inputIndex <= last; ++inputIndex)
            sum += (double)input[inputIndex] * kernelAt (std::abs (time - inputIndex));

        output[outputIndex] = (float)sum;
    }
}
} // namespace gouge::render
