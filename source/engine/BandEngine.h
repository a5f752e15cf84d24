#pragma once

#include "BandGrid.h"
#include "Biquad.h"
#include "EngineSettings.h"

namespace gouge
{
/** The signal core: 32-band sidechain analysis, the cut law and the cut-filter cascade.
    A fixed-size object with no heap use; only the audio thread touches it. */
class BandEngine
{
public:
    BandEngine() noexcept;

    /** Designs the analysis filters for the rate (1000 Hz or below means 44100) and clears all running state. */
    void prepare (double newSampleRate) noexcept;

    /** Processes one block in place on the two main channels (audio thread).
        sidechainLeft null: no sidechain this block; sidechainRight null: a one-channel sidechain. */
    void process (float* mainLeft, float* mainRight,
                  const float* sidechainLeft, const float* sidechainRight,
                  int numSamples, const EngineSettings& settings) noexcept;

    /** Sidechain level of each band in dB, refreshed at each control tick. */
    const float* getLevelDb() const noexcept { return levelDb; }

    /** Cut of each band in dB (positive = attenuation), refreshed at each control tick. */
    const float* getCutDb() const noexcept { return cutDb; }

    /** Rate used for every design, after the low-rate fallback. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Position inside the control interval; 0 means the next sample is a tick. */
    int getControlCounter() const noexcept { return controlCounter; }

    /** Levels above this magnitude, or not finite, are treated as silence on the sidechain. */
    static constexpr float sidechainLimit = 1.0e30f;

private:
    void updateCuts (const EngineSettings& settings) noexcept;

    double sampleRate = 44100.0;
    BiquadCoeffs analysisCoeffs[numBands];
    BiquadState analysisStage1[numBands];
    BiquadState analysisStage2[numBands];
    BiquadCoeffs cutCoeffs[numBands];
    BiquadState cutStateLeft[numBands];
    BiquadState cutStateRight[numBands];
    float envelope[numBands] {};
    float levelDb[numBands] {};
    float cutDb[numBands] {};
    int controlCounter = 0;
};
} // namespace gouge
