#include "StressSignals.h"

#include <cmath>
#include <sstream>

namespace gouge::stress
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// A rate of 0 (a host that announces none) is played as 44100 Hz.
double usableRate (double sampleRate) { return sampleRate > 0.0 ? sampleRate : 44100.0; }

float noiseAt (std::int64_t index, int channel)
{
    auto x = static_cast<std::uint32_t> (index * 2654435761u + static_cast<std::uint32_t> (channel) * 40503u);
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<float> (x & 0xffff) / 32768.0f - 1.0f;
}
} // namespace

std::string findOutputFault (const juce::AudioBuffer<float>& buffer, int numChannels, float limit)
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float value = samples[i];
            const char* fault = nullptr;
            if (std::isnan (value))
                fault = "NaN";
            else if (std::isinf (value))
                fault = "infinity";
            else if (std::fpclassify (value) == FP_SUBNORMAL)
                fault = "subnormal";
            else if (std::abs (value) > limit)
                fault = "too loud";

            if (fault != nullptr)
            {
                std::ostringstream text;
                text << fault << " (" << value << ") at channel " << channel << ", sample " << i;
                return text.str();
            }
        }
    }
    return {};
}

float mainSample (double sampleRate, std::int64_t index, int channel)
{
    const double t = static_cast<double> (index) / usableRate (sampleRate);
    const double tones = 0.3 * std::sin (twoPi * 55.0 * t + channel) + 0.2 * std::sin (twoPi * 700.0 * t) +
                         0.15 * std::sin (twoPi * 4100.0 * t + 0.5 * channel);
    return static_cast<float> (tones) + 0.1f * noiseAt (index, channel);
}

float sidechainSample (double sampleRate, std::int64_t index)
{
    const double rate = usableRate (sampleRate);
    const double t = static_cast<double> (index) / rate;
    const double sinceKick = std::fmod (t, 0.25);
    const double kick = 0.6 * std::exp (-sinceKick * 20.0) * std::sin (twoPi * 80.0 * sinceKick);
    return static_cast<float> (kick + 0.3 * std::sin (twoPi * 1000.0 * t));
}

void fillInputs (juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate, std::int64_t firstIndex,
                 bool withSidechain)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto index = firstIndex + i;
        for (int channel = 0; channel < juce::jmin (2, buffer.getNumChannels()); ++channel)
            buffer.setSample (channel, i, mainSample (sampleRate, index, channel));
        if (withSidechain && buffer.getNumChannels() >= 4)
        {
            const float side = sidechainSample (sampleRate, index);
            buffer.setSample (2, i, side);
            buffer.setSample (3, i, side);
        }
    }
}
} // namespace gouge::stress
