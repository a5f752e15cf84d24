#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace gouge::test
{
/** Block after block of quiet noise on the main input (channels 0 and 1) and a loud sidechain tone
    (channels 2 and 3), each block going on where the last one ended. The tests that play a plug-in
    or its processor own one each, so no test hears where another one stopped. */
class SidechainToneBlocks
{
public:
    /** noiseSpan: the noise's peak-to-peak span; the tone's peak is toneLevel. */
    SidechainToneBlocks (double sampleRateToUse, double toneHz, float toneLevel, float noiseSpan, int noiseSeed)
        : phaseStep (juce::MathConstants<double>::twoPi * toneHz / sampleRateToUse)
        , tonePeak (toneLevel)
        , noiseGain (noiseSpan)
        , random (noiseSeed)
    {
    }

    /** Fills every sample of the next block; with sidechainSounds false the sidechain is silent for
        it while the tone's phase runs on. */
    void fillNext (juce::AudioBuffer<float>& buffer, bool sidechainSounds = true)
    {
        for (int sample = 0; sample < buffer.getNumSamples(); ++sample)
        {
            const auto tone = sidechainSounds ? tonePeak * (float)std::sin (phase) : 0.0f;
            phase += phaseStep;
            buffer.setSample (0, sample, noiseGain * (random.nextFloat() - 0.5f));
            buffer.setSample (1, sample, noiseGain * (random.nextFloat() - 0.5f));
            buffer.setSample (2, sample, tone);
            buffer.setSample (3, sample, tone);
        }
    }

private:
    double phase = 0.0;
    const double phaseStep;
    const float tonePeak, noiseGain;
    juce::Random random;
};
} // namespace gouge::test
