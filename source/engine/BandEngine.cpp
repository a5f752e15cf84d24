/*
 * Measures how loud the sidechain is in each band. prepare designs one band-pass per band and
 * clears the running state, so it has to come before process. For each sample, process sends the
 * mono sidechain through two filter stages per band into an attack/release envelope, and at
 * control ticks turns the envelopes into dB. Filter states, envelopes and the tick counter carry
 * over between blocks, so block size does not shift the ticks.
 */
#include "BandEngine.h"

#include <algorithm>
#include <cmath>

namespace gouge
{
BandEngine::BandEngine() noexcept = default;

void BandEngine::prepare (double newSampleRate) noexcept
{
    // A NaN rate fails the comparison too and falls back to 44100.
    sampleRate = newSampleRate > 1000.0 ? newSampleRate : 44100.0;

    for (int band = 0; band < numBands; ++band)
    {
        analysisCoeffs[band] = designBandPass (static_cast<double> (bandCentreHz (band)), sampleRate);
        analysisStage1[band] = {};
        analysisStage2[band] = {};
        cutCoeffs[band] = {};
        cutStateLeft[band] = {};
        cutStateRight[band] = {};
        envelope[band] = 0.0f;
        levelDb[band] = -120.0f;
        cutDb[band] = 0.0f;
    }

    // Makes the first sample after prepare a tick.
    controlCounter = 0;
}

void BandEngine::process (float* mainLeft, float* mainRight,
                          const float* sidechainLeft, const float* sidechainRight,
                          int numSamples, const EngineSettings& settings) noexcept
{
    if (numSamples <= 0)
        return;

    // One-pole step per sample: 10 ms at 44100 Hz is 441 samples, giving about 0.00226. The lower
    // bound keeps a zero time from dividing by zero.
    const double attackCoeff = 1.0 - std::exp (-1.0 / (std::max (static_cast<double> (settings.attackMs), 0.05) * 0.001 * sampleRate));
    const double releaseCoeff = 1.0 - std::exp (-1.0 / (std::max (static_cast<double> (settings.releaseMs), 1.0) * 0.001 * sampleRate));
    const auto attack = static_cast<float> (attackCoeff);
    const auto release = static_cast<float> (releaseCoeff);
    const auto releaseKeep = static_cast<float> (1.0 - releaseCoeff);
    const float gain = std::pow (10.0f, settings.scGainDb / 20.0f);

    // With one channel, the average below yields that channel unchanged.
    const float* sidechainOther = sidechainRight != nullptr ? sidechainRight : sidechainLeft;

    for (int n = 0; n < numSamples; ++n)
    {
        if (sidechainLeft != nullptr)
        {
            float s = (sidechainOther[n] + sidechainLeft[n]) * 0.5f * gain;

            // A non-finite or absurdly large sample would poison the envelopes for ever.
            if (! (std::abs (s) <= sidechainLimit))
                s = 0.0f;

            const auto x = static_cast<double> (s);

            for (int band = 0; band < numBands; ++band)
            {
                const double y1 = processSection (analysisCoeffs[band], analysisStage1[band], x);
                const double y2 = processSection (analysisCoeffs[band], analysisStage2[band], y1);
                const float e = std::abs (static_cast<float> (y2));
                const float coeff = e > envelope[band] ? attack : release;
                envelope[band] += (e - envelope[band]) * coeff;
            }
        }
        else
        {
            // Same as a release step towards zero input; the filter states stay frozen meanwhile.
            for (int band = 0; band < numBands; ++band)
                envelope[band] *= releaseKeep;
        }

        if (controlCounter == 0)
        {
            // The small offset keeps log10 finite: a zero envelope reads -180 dB.
            for (int band = 0; band < numBands; ++band)
                levelDb[band] = 20.0f * std::log10 (envelope[band] * 1.5708f + 1.0e-9f);

            updateCuts (settings);
        }

        controlCounter = (controlCounter + 1) % controlInterval;
    }

    (void) mainLeft;
    (void) mainRight;
}

void BandEngine::updateCuts (const EngineSettings&) noexcept
{
    // The cut stage is not built yet: every band reports no cut and the main signal passes untouched.
}
} // namespace gouge
