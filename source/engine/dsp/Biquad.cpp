#include "engine/dsp/Biquad.h"
#include "engine/dsp/DspConstants.h"

#include <algorithm>
#include <cmath>

namespace gouge
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

double limitedOmega (double centreHz, double sampleRate) noexcept
{
    const double f = std::min (designLimitOfRate * sampleRate, centreHz);
    return twoPi * f / sampleRate;
}
} // namespace

BiquadCoeffs designBandPass (double centreHz, double sampleRate) noexcept
{
    const double omega = limitedOmega (centreHz, sampleRate);
    const double alpha = std::sin (omega) / (2.0 * filterQuality);
    const double a0 = 1.0 + alpha;
    return {alpha / a0, 0.0, -alpha / a0, -2.0 * std::cos (omega) / a0, (1.0 - alpha) / a0};
}
} // namespace gouge
