#include "SidechainCases.h"

#include "demo/DemoSignals.h"

#include <cmath>

namespace gouge::editorload
{
namespace
{
constexpr double sampleRate = render::DemoSignals::sampleRate;

/** A loop of the demo's length: four silent channels to fill. */
juce::AudioBuffer<float> emptyLoop()
{
    juce::AudioBuffer<float> loop (4, (int)(render::DemoSignals::lengthSeconds * sampleRate));
    loop.clear();
    return loop;
}

void addNoise (juce::AudioBuffer<float>& loop, int channel, float peak, juce::Random& random)
{
    auto* samples = loop.getWritePointer (channel);
    for (int sample = 0; sample < loop.getNumSamples(); ++sample)
        samples[sample] += peak * (2.0f * random.nextFloat() - 1.0f);
}
} // namespace

SidechainCase movingSidechain()
{
    const auto demo = render::synthesiseDemo();
    auto loop = emptyLoop();
    juce::Random random (5);

    for (int channel = 0; channel < 2; ++channel)
    {
        loop.copyFrom (channel, 0, demo.bass, 0, 0, loop.getNumSamples());
        loop.copyFrom (2 + channel, 0, demo.kick, 0, 0, loop.getNumSamples());
        // Noise some 30 dB under the kick keeps every band's level moving between the hits.
        addNoise (loop, 2 + channel, 0.03f, random);
    }

    return {"kick", "the demo's kick pattern with noise under it, over the demo's bass", std::move (loop)};
}

SidechainCase steadyTone()
{
    auto loop = emptyLoop();
    juce::Random random (5);

    // 120 Hz fits the 10 s loop a whole number of times, so the tone runs on without a seam.
    for (int sample = 0; sample < loop.getNumSamples(); ++sample)
    {
        const auto tone = 0.7f * (float)std::sin (juce::MathConstants<double>::twoPi * 120.0 * sample / sampleRate);
        loop.setSample (2, sample, tone);
        loop.setSample (3, sample, tone);
    }

    for (int channel = 0; channel < 2; ++channel)
        addNoise (loop, channel, 0.1f, random);

    return {"tone", "a steady 120 Hz tone over quiet noise", std::move (loop)};
}

std::optional<std::vector<SidechainCase>> sidechainCasesNamed (std::string_view name)
{
    std::vector<SidechainCase> cases;

    if (name == "kick" || name == "both")
        cases.push_back (movingSidechain());

    if (name == "tone" || name == "both")
        cases.push_back (steadyTone());

    if (cases.empty())
        return std::nullopt;

    return cases;
}
} // namespace gouge::editorload
