#pragma once

// The stereo signals the host tests (LV2, CLAP) play through a plug-in and the reference alike.
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace gouge::hosttest
{
/** A stereo signal, channel by channel. */
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t numSamples = 0)
        : left (numSamples)
        , right (numSamples)
    {
    }
    size_t size() const noexcept { return left.size(); }
    std::vector<float>& channel (int index) noexcept { return index == 0 ? left : right; }
    const std::vector<float>& channel (int index) const noexcept { return index == 0 ? left : right; }
};

/** A bass line: a few low partials whose level swells slowly, slightly different per side. */
inline Stereo makeBassLine (double sampleRate, size_t numSamples)
{
    Stereo bass (numSamples);
    const double twoPi = 2.0 * std::numbers::pi;
    for (size_t n = 0; n < numSamples; ++n)
    {
        const double t = (double)n / sampleRate;
        const double swell = 0.6 + 0.3 * std::sin (twoPi * 0.7 * t);
        const double tone =
            std::sin (twoPi * 55.0 * t) + 0.5 * std::sin (twoPi * 110.0 * t) + 0.25 * std::sin (twoPi * 440.0 * t);
        bass.left[n] = (float)(0.3 * swell * tone);
        bass.right[n] = (float)(0.3 * swell * (tone + 0.1 * std::sin (twoPi * 3300.0 * t)));
    }
    return bass;
}

/** Kick drums: a falling low tone with a fast decay, four per second. */
inline Stereo makeKickDrums (double sampleRate, size_t numSamples)
{
    Stereo kicks (numSamples);
    for (size_t n = 0; n < numSamples; ++n)
    {
        const double sinceHit = std::fmod ((double)n / sampleRate, 0.25);
        const double pitch = 50.0 + 90.0 * std::exp (-sinceHit * 30.0);
        const double sample = 0.9 * std::exp (-sinceHit * 12.0) * std::sin (2.0 * std::numbers::pi * pitch * sinceHit);
        kicks.left[n] = kicks.right[n] = (float)sample;
    }
    return kicks;
}

/** The bass on the main input and the kicks on the sidechain, both numSamples long. */
struct BassAndKicks
{
    BassAndKicks (double sampleRate, size_t numSamples)
        : bass (makeBassLine (sampleRate, numSamples))
        , kicks (makeKickDrums (sampleRate, numSamples))
    {
    }

    Stereo bass, kicks;
};
} // namespace gouge::hosttest
