// The kernel is one template over operation sets; what an instruction set changes is its geometry:
// doubles and floats per register, bands per analysis step, the order the analysis runs in. A CPU
// without AVX-512 cannot run that kernel, so here its geometry (eight doubles and eight floats a
// register, sixteen bands a step) runs in plain lanes, as do those of AVX and SSE2, and each must
// give the portable kernel's bits, step by step, with every whole-register access aligned as the
// vector sets' aligned loads require.

#include "engine/dsp/BandKernel.h"
#include "engine/dsp/BandKernelPlainLanes.h"
#include "engine/dsp/Biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace gouge::kernel;

template <int doubleLanes, int floatLanes, AnalysisOrder order>
using CheckedLanes = PlainLanes<doubleLanes, floatLanes, order, true>;

struct Geometry
{
    const char* name;
    const KernelFunctions& functions;
    int& misalignedAccesses;
};

template <int doubleLanes, int floatLanes, AnalysisOrder order> Geometry geometry (const char* name)
{
    using Lanes = CheckedLanes<doubleLanes, floatLanes, order>;
    return {name, Kernel<Lanes>::functions, Lanes::misalignedAccesses};
}

const Geometry geometries[] = {
    geometry<8, 8, AnalysisOrder::sampleBySample> ("avx512: 8 doubles, 8 floats, sample by sample"),
    geometry<4, 4, AnalysisOrder::sampleBySample> ("avx: 4 doubles, 4 floats, sample by sample"),
    geometry<2, 4, AnalysisOrder::sampleBySample> ("sse2: 2 doubles, 4 floats, sample by sample"),
    geometry<2, 4, AnalysisOrder::inPasses> ("portable, checked: 2 doubles, 4 floats, in passes"),
};

constexpr double sampleRate = 48000.0;

/** A state as the engine's prepare leaves it: band-passes designed, identity cuts, all else zero. */
std::unique_ptr<KernelState> preparedState()
{
    auto state = std::make_unique<KernelState>();
    std::memset (state.get(), 0, sizeof (KernelState));

    for (int band = 0; band < bands; ++band)
    {
        const auto bandPass = gouge::designBandPass (static_cast<double> (gouge::bandCentreHz (band)), sampleRate);
        state->bandB0[band] = bandPass.b0;
        state->bandB2[band] = bandPass.b2;
        state->bandA1[band] = bandPass.a1;
        state->bandA2[band] = bandPass.a2;
        auto* b0 = state->cutCoeffs[cutSlot (band)].b0 + cutLane (band);
        b0[0] = b0[1] = 1.0;
    }
    return state;
}

/** The band constants the engine designs its cuts from. */
struct CutDesignInputs
{
    alignas (64) double gainA[bands];
    alignas (64) double alpha[bands];
    alignas (64) double minusTwoCos[bands];
};

bool sameBytes (const KernelState& a, const KernelState& b) { return std::memcmp (&a, &b, sizeof (KernelState)) == 0; }

TEST (KernelGeometry, EveryGeometryGivesThePortableBitsStepByStep)
{
    for (const auto& geometry : geometries)
    {
        SCOPED_TRACE (geometry.name);
        geometry.misalignedAccesses = 0;

        const auto& portable = portableFunctions();
        auto expected = preparedState();
        auto actual = preparedState();

        std::mt19937 random (20261216);
        std::uniform_real_distribution<double> signal (-1.0, 1.0);
        std::uniform_int_distribution<int> spanLength (1, maxSpan);
        std::uniform_int_distribution<int> step (0, 9);

        CutDesignInputs design{};
        for (int band = 0; band < bands; ++band)
        {
            const double omega = 2.0 * 3.14159265358979323846 * gouge::bandCentreHz (band) / sampleRate;
            design.alpha[band] = std::sin (omega) / 6.0;
            design.minusTwoCos[band] = -2.0 * std::cos (omega);
        }

        alignas (64) double sidechain[maxSpan];
        float expectedLeft[maxSpan], expectedRight[maxSpan], actualLeft[maxSpan], actualRight[maxSpan];

        // Stops at this geometry's first difference: one is enough, and later rounds would only repeat it.
        bool same = true;
        for (int round = 0; round < 3000 && same; ++round)
        {
            const int count = spanLength (random);
            const auto kind = step (random);
            const auto amplitude = kind == 0 ? 1.0e5 : 1.0; // now and then far louder than full scale
            const auto attack = 0.02f, release = 0.0005f;

            for (int n = 0; n < count; ++n)
                sidechain[n] = amplitude * signal (random);

            if (kind <= 4)
            {
                portable.analyseB2IsMinusB0 (*expected, sidechain, count, attack, release);
                geometry.functions.analyseB2IsMinusB0 (*actual, sidechain, count, attack, release);
            }
            else if (kind == 5)
            {
                portable.analyseAnyB2 (*expected, sidechain, count, attack, release);
                geometry.functions.analyseAnyB2 (*actual, sidechain, count, attack, release);
            }
            else if (kind == 6)
            {
                portable.decay (*expected, count, 1.0f - release);
                geometry.functions.decay (*actual, count, 1.0f - release);
            }
            else if (kind == 7)
            {
                for (auto& gain : design.gainA)
                    gain = std::pow (10.0, -12.0 * (0.5 + 0.5 * signal (random)) / 40.0);
                portable.design (*expected, design.gainA, design.alpha, design.minusTwoCos);
                geometry.functions.design (*actual, design.gainA, design.alpha, design.minusTwoCos);
            }
            else
            {
                for (int n = 0; n < count; ++n)
                {
                    expectedLeft[n] = actualLeft[n] = static_cast<float> (signal (random));
                    expectedRight[n] = actualRight[n] = static_cast<float> (signal (random));
                }
                const auto wet = kind == 8 ? 1.0f : static_cast<float> (0.5 + 0.5 * signal (random));
                portable.filter (*expected, expectedLeft, expectedRight, count, wet);
                geometry.functions.filter (*actual, actualLeft, actualRight, count, wet);
                same = std::memcmp (expectedLeft, actualLeft, sizeof (float) * (size_t)count) == 0 &&
                       std::memcmp (expectedRight, actualRight, sizeof (float) * (size_t)count) == 0;
                EXPECT_TRUE (same) << "output, round " << round;
            }

            same = same && sameBytes (*expected, *actual);
            EXPECT_TRUE (same) << "state after round " << round << " (step " << kind << ", " << count << " samples)";
        }

        // The walk must have reached every part of the state, or equal bytes would prove little.
        if (same)
        {
            EXPECT_NE (actual->envelope[0], 0.0f);
            EXPECT_NE (actual->envelope[bands - 1], 0.0f);
            EXPECT_NE (actual->cutState[0].s1[0], 0.0);
            EXPECT_NE (actual->cutState[bands / 2 - 1].s2[3], 0.0);
        }
        EXPECT_EQ (geometry.misalignedAccesses, 0);
    }
}
} // namespace
