#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace gougetest
{
inline constexpr double pi = 3.14159265358979323846;

/** A sine of the given frequency and peak amplitude. */
inline std::vector<float> makeSine (double frequencyHz, double sampleRate, int numSamples, float amplitude = 1.0f)
{
    std::vector<float> out ((size_t)numSamples);
    for (int n = 0; n < numSamples; ++n)
        out[(size_t)n] = amplitude * (float)std::sin (2.0 * pi * frequencyHz * n / sampleRate);
    return out;
}

/** Uniform white noise in [-amplitude, amplitude]. */
inline std::vector<float> makeNoise (std::uint32_t seed, int numSamples, float amplitude = 1.0f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out ((size_t)numSamples);
    for (auto& x : out)
        x = dist (random);
    return out;
}

/** Root mean square of samples [first, first + count). */
inline double rms (const std::vector<float>& signal, int first, int count)
{
    double sum = 0.0;
    for (int n = first; n < first + count; ++n)
        sum += (double)signal[(size_t)n] * signal[(size_t)n];
    return std::sqrt (sum / count);
}
} // namespace gougetest
