#pragma once

#include "engine/dsp/BandGrid.h"
#include "engine/dsp/BandKernelState.h"
#include "engine/dsp/Biquad.h"
#include "engine/dsp/DspConstants.h"
#include "engine/dsp/EngineSettings.h"

#include <cstdint>

namespace gouge
{
/** The instruction sets the engine's per-sample work can run on; all give the same bits. */
enum class SimdPath
{
    portable, // plain C++ lanes, any CPU: the baseline where SSE2 is not compiled in
    sse2,     // baseline x86-64
    avx,      // only where the CPU has AVX and the OS saves its registers
    avx512    // only where the CPU has AVX-512 (F, CD, BW, DQ, VL) and the OS saves its registers
};

/** Every path, from the baseline to the widest. */
inline constexpr SimdPath allSimdPaths[] = {SimdPath::portable, SimdPath::sse2, SimdPath::avx, SimdPath::avx512};

/** The path's name as programs print it: "portable", "sse2", "avx" or "avx512". */
const char* simdPathName (SimdPath path) noexcept;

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
    void process (float* mainLeft, float* mainRight, const float* sidechainLeft, const float* sidechainRight,
                  int numSamples, const EngineSettings& settings) noexcept;

    /** Sidechain level of each band in dB, refreshed at each control tick. */
    const float* getLevelDb() const noexcept { return levelDb; }

    /** Cut of each band in dB (positive = attenuation), refreshed at each control tick. */
    const float* getCutDb() const noexcept { return cutDb; }

    /** Rate used for every design, after the low-rate fallback. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Position inside the control interval; 0 means the next sample is a tick. */
    int getControlCounter() const noexcept { return controlCounter; }

    /** The current coefficients of one band's cut filter. */
    BiquadCoeffs getCutCoeffs (int band) const noexcept;

    /** True if this build and this CPU can run the given path. */
    static bool isSupported (SimdPath path) noexcept;

    /** The best path this CPU supports; a new engine starts on it. */
    static SimdPath fastestSupportedPath() noexcept;

    /** Switches the per-sample work to a path (e.g. to test the baseline on a wider CPU).
        Returns false and changes nothing if the path is not supported. */
    bool setSimdPath (SimdPath path) noexcept;

    /** The path the per-sample work runs on. */
    SimdPath getSimdPath() const noexcept { return simdPath; }

private:
    void computeBandConstants() noexcept;
    void controlTick (const EngineSettings& settings) noexcept;
    void updateCuts (const EngineSettings& settings) noexcept;
    void clearCascadeIfBeyondLimit (int channel) noexcept;

    double sampleRate = 44100.0;
    kernel::KernelState state;

    // What depends only on the band and the rate, computed in prepare for the cut design.
    float centreHz[numBands]{};
    alignas (64) double designAlpha[numBands]{};
    alignas (64) double designMinusTwoCos[numBands]{};

    // The cut each band was last designed for, and its A = 10^(gain / 40); invalid after prepare.
    std::uint32_t designedCutBits[numBands]{};
    alignas (64) double designGainA[numBands]{};
    bool cutsDesigned = false;

    // True once prepare has designed the band-pass filters (the constructed engine holds identities).
    bool bandPassDesigned = false;

    float levelDb[numBands]{};
    float cutDb[numBands]{};
    int controlCounter = 0;
    SimdPath simdPath = SimdPath::portable;
    const kernel::KernelFunctions* functions = nullptr;
};
} // namespace gouge
