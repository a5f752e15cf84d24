#pragma once

// The engine's per-sample work, written once over a small set of vector operations and
// compiled in one source file per instruction set. What keeps each instruction set's code
// apart is linkage, not templates: every operation set lives in its file's anonymous
// namespace, so each Kernel<V> and everything it instantiates has internal linkage, and the
// file's one entry function is all it exports. A shared inline function or a standard
// template instantiated here (e.g. std::integral_constant's conversion) would be a weak
// symbol that the linker may keep from the AVX-512 file for every caller; the kernel objects'
// exported symbols are checked at -O0 and at the build's own level (tests/isa).
// Only IEEE additions, subtractions, multiplications and conversions are used, in the
// order of the plain formulas, so every instruction set gives the same bits.

#include "engine/BandKernelState.h"

#include <algorithm>
#include <utility>

namespace gouge::kernel
{
/** The order an operation set runs the analysis in; each gives the same bits. */
enum class AnalysisOrder
{
    /** Per step of bands, sample by sample: both sections, then the envelope. */
    sampleBySample,
    /** Per step of bands, the envelope two samples and the second section one sample behind the
        first section: three independent chains side by side, for wide registers whose arithmetic
        waits on latency rather than throughput (AVX measures 3 % faster, SSE2 3 % slower). */
    interleaved,
    /** Two samples a pass over all bands, each pass loading and storing the states: plain C++ lanes
        measure faster so (10 % on x86-64 with GCC), the vector sets slower. */
    inPasses
};

/** The kernel body over an operation set V: V::Double holds V::lanes doubles, V::Float
    V::floatLanes floats (4, or 8 with AVX-512), V::Pair one left/right pair of doubles and V::Quad two pairs. */
template <class V> struct Kernel
{
    /** Registers of doubles run side by side in the analysis: each band's filters are a chain of
        dependent operations from sample to sample, so two independent chains fill the gaps. */
    static constexpr int analysisChains = 2;

    /** Bands per analysis step: SSE2 and portable 4 (two registers, one of floats), AVX 8 (two and
        two), AVX-512 16 (two and two). */
    static constexpr int analysisStep = std::max (V::floatLanes, int{V::lanes} * analysisChains);

    static constexpr AnalysisOrder analysisOrder = []
    {
        if constexpr (requires { V::analysisOrder; })
            return V::analysisOrder;
        else
            return AnalysisOrder::sampleBySample;
    }();

    template <bool minusB0IsB2>
    static void analyse (KernelState& st, const double* sidechain, int count, float attack, float release) noexcept
    {
        if constexpr (analysisOrder == AnalysisOrder::inPasses)
        {
            analyseInPasses<minusB0IsB2> (st, sidechain, count, attack, release);
            return;
        }

        const auto attackV = V::splatFloat (attack);
        const auto releaseV = V::splatFloat (release);

        constexpr int parts = analysisStep / V::lanes;          // registers of doubles per step
        constexpr int envelopes = analysisStep / V::floatLanes; // registers of floats per step
        constexpr int partsPerEnvelope = parts / envelopes;

        // The states stay in registers over the whole span; one step's bands are independent of the next's.
        for (int b = 0; b < bands; b += analysisStep)
        {
            typename V::Double u11[parts], u12[parts], u21[parts], u22[parts];
            for (int part = 0; part < parts; ++part)
            {
                const int first = b + part * V::lanes;
                u11[part] = V::load (st.stage1U1 + first);
                u12[part] = V::load (st.stage1U2 + first);
                u21[part] = V::load (st.stage2U1 + first);
                u22[part] = V::load (st.stage2U2 + first);
            }
            typename V::Float env[envelopes];
            for (int e = 0; e < envelopes; ++e)
                env[e] = V::loadFloats (st.envelope + b + e * V::floatLanes);

            typename V::Double y1[parts], y2[parts];

            const auto firstSection = [&] (double sample)
            {
                const auto x = V::splat (sample);
                for (int part = 0; part < parts; ++part)
                    y1[part] = bandPassSection<minusB0IsB2> (st, b + part * V::lanes, x, u11[part], u12[part]);
            };
            const auto secondSection = [&]
            {
                for (int part = 0; part < parts; ++part)
                    y2[part] = bandPassSection<minusB0IsB2> (st, b + part * V::lanes, y1[part], u21[part], u22[part]);
            };
            const auto follow = [&]
            {
                for (int e = 0; e < envelopes; ++e)
                {
                    typename V::Double sample[partsPerEnvelope];
                    for (int part = 0; part < partsPerEnvelope; ++part)
                        sample[part] = y2[e * partsPerEnvelope + part];

                    const auto magnitude = V::absFloat (V::toFloats (sample));
                    const auto coeff = V::select (V::greater (magnitude, env[e]), attackV, releaseV);
                    env[e] = V::addFloat (env[e], V::mulFloat (V::subFloat (magnitude, env[e]), coeff));
                }
            };

            // Each sample passes the first section, the second and the envelope, each a chain from one
            // sample to the next; every chain keeps its order whichever way they are interleaved.
            if constexpr (analysisOrder == AnalysisOrder::interleaved)
            {
                // The envelope of sample n - 2, the second section of n - 1, the first of n.
                firstSection (sidechain[0]);
                if (count > 1)
                {
                    secondSection();
                    firstSection (sidechain[1]);
                    for (int n = 2; n < count; ++n)
                    {
                        follow();
                        secondSection();
                        firstSection (sidechain[n]);
                    }
                    follow();
                }
                secondSection();
                follow();
            }
            else
            {
                for (int n = 0; n < count; ++n)
                {
                    firstSection (sidechain[n]);
                    secondSection();
                    follow();
                }
            }

            for (int part = 0; part < parts; ++part)
            {
                const int first = b + part * V::lanes;
                V::store (st.stage1U1 + first, u11[part]);
                V::store (st.stage1U2 + first, u12[part]);
                V::store (st.stage2U1 + first, u21[part]);
                V::store (st.stage2U2 + first, u22[part]);
            }
            for (int e = 0; e < envelopes; ++e)
                V::storeFloats (st.envelope + b + e * V::floatLanes, env[e]);
        }
    }

    /** One band-pass section (both of a band's are the same design) of V::lanes bands from band b on,
        for one sample x; returns its output and updates its states u1, u2.
        y = b0 x + s1; s1 = b1 x - a1 y + s2 (b1 = 0); s2 = b2 x - a2 y; with u = -s. With b2 = -b0,
        b2 x is exactly -(b0 x): the product is reused. The coefficients are read from memory each
        time: they are not on the chain from sample to sample, and registers are kept for the states. */
    template <bool minusB0IsB2>
    static typename V::Double bandPassSection (const KernelState& st, int b, typename V::Double x,
                                               typename V::Double& u1, typename V::Double& u2) noexcept
    {
        const auto b0x = V::mul (V::load (st.bandB0 + b), x);
        const auto y = V::sub (b0x, u1);
        u1 = V::add (V::mul (V::load (st.bandA1 + b), y), u2);
        u2 = minusB0IsB2 ? V::add (V::mul (V::load (st.bandA2 + b), y), b0x)
                         : V::sub (V::mul (V::load (st.bandA2 + b), y), V::mul (V::load (st.bandB2 + b), x));
        return y;
    }

    /** The analysis in passes of two samples over all bands, each pass loading and storing the states. */
    template <bool minusB0IsB2>
    static void analyseInPasses (KernelState& st, const double* sidechain, int count, float attack,
                                 float release) noexcept
    {
        const auto attackV = V::splatFloat (attack);
        const auto releaseV = V::splatFloat (release);

        // Two samples per pass load and store each band's states once for both.
        int n = 0;
        for (; n + 2 <= count; n += 2)
            analyseSamples<minusB0IsB2, 2> (st, sidechain + n, attackV, releaseV);
        if (n < count)
            analyseSamples<minusB0IsB2, 1> (st, sidechain + n, attackV, releaseV);
    }

    template <bool minusB0IsB2, int samples>
    static void analyseSamples (KernelState& st, const double* sidechain, typename V::Float attackV,
                                typename V::Float releaseV) noexcept
    {
        typename V::Double x[samples];
        for (int k = 0; k < samples; ++k)
            x[k] = V::splat (sidechain[k]);

        // V::floatLanes bands per envelope step: one register of doubles with AVX and AVX-512, two with SSE2.
        constexpr int parts = V::floatLanes / V::lanes;
        for (int b = 0; b < bands; b += V::floatLanes)
        {
            typename V::Double y2[parts][samples];
            for (int part = 0; part < parts; ++part)
                bandPassSamples<minusB0IsB2, samples> (st, b + part * V::lanes, x, y2[part]);

            auto env = V::loadFloats (st.envelope + b);
            for (int k = 0; k < samples; ++k)
            {
                typename V::Double sample[parts];
                for (int part = 0; part < parts; ++part)
                    sample[part] = y2[part][k];

                const auto e = V::absFloat (V::toFloats (sample));
                const auto coeff = V::select (V::greater (e, env), attackV, releaseV);
                env = V::addFloat (env, V::mulFloat (V::subFloat (e, env), coeff));
            }
            V::storeFloats (st.envelope + b, env);
        }
    }

    /** Both band-pass sections of V::lanes bands from band b on, for consecutive samples x;
        writes the second section's outputs. */
    template <bool minusB0IsB2, int samples>
    static void bandPassSamples (KernelState& st, int b, const typename V::Double (&x)[samples],
                                 typename V::Double (&y2)[samples]) noexcept
    {
        auto u11 = V::load (st.stage1U1 + b), u12 = V::load (st.stage1U2 + b);
        auto u21 = V::load (st.stage2U1 + b), u22 = V::load (st.stage2U2 + b);

        for (int k = 0; k < samples; ++k)
        {
            const auto y1 = bandPassSection<minusB0IsB2> (st, b, x[k], u11, u12);
            y2[k] = bandPassSection<minusB0IsB2> (st, b, y1, u21, u22);
        }

        V::store (st.stage1U1 + b, u11);
        V::store (st.stage1U2 + b, u12);
        V::store (st.stage2U1 + b, u21);
        V::store (st.stage2U2 + b, u22);
    }

    static void decay (KernelState& st, int count, float releaseKeep) noexcept
    {
        const auto keep = V::splatFloat (releaseKeep);

        for (int b = 0; b < bands; b += V::floatLanes)
        {
            auto env = V::loadFloats (st.envelope + b);
            for (int n = 0; n < count; ++n)
                env = V::mulFloat (env, keep);
            V::storeFloats (st.envelope + b, env);
        }
    }

    static void filter (KernelState& st, float* left, float* right, int count, float wet) noexcept
    {
        alignas (32) double signal[maxSpan][2];

        for (int n = 0; n < count; ++n)
            V::storePair (signal[n], V::widenPair (left[n], right[n]));

        for (int pair = 0; pair < bands / (2 * cascadeGroup); ++pair)
        {
            if (count > pairSkew)
            {
                filterPairSkewed (st, pair, signal, count);
                continue;
            }

            runGroup (st, pair, 0, signal, signal, 0, count);
            runGroup (st, pair, 2, signal, signal, 0, count);
        }

        for (int n = 0; n < count; ++n)
            V::mixPair (V::loadPair (signal[n]), left + n, right + n, wet);
    }

    /** Samples [first, end) of one group (one half of a pair) from in to out, its states held in registers. */
    static void runGroup (KernelState& st, int pair, int lane, const double (*in)[2], double (*out)[2], int first,
                          int end) noexcept
    {
        const auto* c = st.cutCoeffs + pair * cascadeGroup;
        auto* s = st.cutState + pair * cascadeGroup;
        typename V::Pair s1[cascadeGroup], s2[cascadeGroup];
        for (int k = 0; k < cascadeGroup; ++k)
        {
            s1[k] = V::loadPair (s[k][0] + lane);
            s2[k] = V::loadPair (s[k][1] + lane);
        }

        for (int n = first; n < end; ++n)
        {
            auto x = V::loadPair (in[n]);
            for (int k = 0; k < cascadeGroup; ++k)
            {
                // y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y; a1 is b1 (see design).
                const auto b1 = V::loadPair (c[k][1] + lane);
                const auto y = V::addPair (V::mulPair (V::loadPair (c[k][0] + lane), x), s1[k]);
                s1[k] = V::addPair (V::subPair (V::mulPair (b1, x), V::mulPair (b1, y)), s2[k]);
                s2[k] = V::subPair (V::mulPair (V::loadPair (c[k][2] + lane), x),
                                    V::mulPair (V::loadPair (c[k][4] + lane), y));
                x = y;
            }
            V::storePair (out[n], x);
        }

        for (int k = 0; k < cascadeGroup; ++k)
        {
            V::storePair (s[k][0] + lane, s1[k]);
            V::storePair (s[k][1] + lane, s2[k]);
        }
    }

    /** The two groups of a pair run side by side (V::Quad: one register with four lanes, or two),
        the second pairSkew samples behind the first, so that neither waits for the other. */
    static constexpr int pairSkew = 4;

    static void filterPairSkewed (KernelState& st, int pair, double (&signal)[maxSpan][2], int count) noexcept
    {
        alignas (16) double firstGroupOut[maxSpan][2];
        runGroup (st, pair, 0, signal, firstGroupOut, 0, pairSkew);

        const auto* c = st.cutCoeffs + pair * cascadeGroup;
        auto* s = st.cutState + pair * cascadeGroup;
        typename V::Quad s1[cascadeGroup], s2[cascadeGroup];
        for (int k = 0; k < cascadeGroup; ++k)
        {
            s1[k] = V::loadQuad (s[k][0]);
            s2[k] = V::loadQuad (s[k][1]);
        }

        if (wavefrontInGroups && count - pairSkew >= cascadeGroup)
        {
            runPairAsWavefront (c, s1, s2, signal, firstGroupOut, count);
        }
        else
        {
            for (int n = pairSkew; n < count; ++n)
            {
                auto x = V::combine (V::loadPair (signal[n]), V::loadPair (firstGroupOut[n - pairSkew]));
                for (int k = 0; k < cascadeGroup; ++k)
                    x = section (c[k], s1[k], s2[k], x);
                V::storePair (firstGroupOut[n], V::lowPair (x));
                V::storePair (signal[n - pairSkew], V::highPair (x));
            }
        }

        for (int k = 0; k < cascadeGroup; ++k)
        {
            V::storeQuad (s[k][0], s1[k]);
            V::storeQuad (s[k][1], s2[k]);
        }

        runGroup (st, pair, 2, firstGroupOut, signal, count - pairSkew, count);
    }

    /** Whether the set runs each group's sections as a wavefront (see runPairAsWavefront). */
    static constexpr bool wavefrontInGroups = []
    {
        if constexpr (requires { V::wavefrontInGroups; })
            return V::wavefrontInGroups;
        else
            return false;
    }();

    /** One section of both groups of a pair on one quad of samples. */
    static typename V::Quad section (const double (*c)[4], typename V::Quad& s1, typename V::Quad& s2,
                                     typename V::Quad x) noexcept
    {
        const auto b1 = V::loadQuad (c[1]);
        const auto y = V::addQuad (V::mulQuad (V::loadQuad (c[0]), x), s1);
        s1 = V::addQuad (V::subQuad (V::mulQuad (b1, x), V::mulQuad (b1, y)), s2);
        s2 = V::subQuad (V::mulQuad (V::loadQuad (c[2]), x), V::mulQuad (V::loadQuad (c[4]), y));
        return y;
    }

    /** The skewed pair's samples pairSkew..count - 1 as a wavefront (see runWavefront). The second
        group's input is the first group's output pairSkew samples earlier, written cascadeGroup - 1
        steps after it entered: pairSkew >= cascadeGroup keeps it ready in time. */
    static void runPairAsWavefront (const double (*c)[5][4], typename V::Quad (&s1)[cascadeGroup],
                                    typename V::Quad (&s2)[cascadeGroup], double (&signal)[maxSpan][2],
                                    double (&firstGroupOut)[maxSpan][2], int count) noexcept
    {
        static_assert (pairSkew >= cascadeGroup);
        runWavefront<typename V::Quad> (
            pairSkew, count,
            [&] (int n) { return V::combine (V::loadPair (signal[n]), V::loadPair (firstGroupOut[n - pairSkew])); },
            [&]<int k> (typename V::Quad x) { return Kernel::section (c[k], s1[k], s2[k], x); },
            [&] (int m, typename V::Quad y)
            {
                V::storePair (firstGroupOut[m], V::lowPair (y));
                V::storePair (signal[m - pairSkew], V::highPair (y));
            });
    }

    /** Samples [first, end) (at least cascadeGroup of them) through a group's sections with section k
        working on sample n - k while section 0 takes sample n: the sections of a step no longer wait
        for each other, only for their own state and for what the section before them gave a step
        earlier. Every section sees the same samples in the same order as before, so the bits are the
        same. input (n) gives section 0's sample, runSection<k> (x) runs section k, output (m, y) takes the
        last section's output for sample m. */
    template <class Value, class Input, class RunSection, class Output>
    static void runWavefront (int first, int end, Input&& input, RunSection&& runSection, Output&& output) noexcept
    {
        static_assert (cascadeGroup == 4);
        Value carry[cascadeGroup - 1]; // what each section gave at the step before

        // Sections from..to of one step, the last first: each reads its predecessor's output of the
        // step before, before that predecessor overwrites it.
        const auto step = [&]<int from, int to> (int n)
        {
            [&]<int... k> (std::integer_sequence<int, k...>)
            {
                (
                    [&]
                    {
                        constexpr int index = to - k;
                        if constexpr (index >= from)
                        {
                            Value x;
                            if constexpr (index == 0)
                                x = input (n);
                            else
                                x = carry[index - 1];

                            const auto y = runSection.template operator()<index> (x);
                            if constexpr (index == cascadeGroup - 1)
                                output (n - index, y);
                            else
                                carry[index] = y;
                        }
                    }(),
                    ...);
            }
            (std::make_integer_sequence<int, to + 1>{});
        };

        // Filling: at step first + j only sections 0..j have a sample.
        step.template operator()<0, 0> (first);
        step.template operator()<0, 1> (first + 1);
        step.template operator()<0, 2> (first + 2);
        for (int n = first + 3; n < end; ++n)
            step.template operator()<0, 3> (n);
        // Draining: after the last sample entered, the later sections finish theirs.
        step.template operator()<1, 3> (end);
        step.template operator()<2, 3> (end + 1);
        step.template operator()<3, 3> (end + 2);
    }

    static void design (KernelState& st, const double* gainA, const double* alpha, const double* minusTwoCos) noexcept
    {
        alignas (64) double coeffs[5][bands];
        const auto one = V::splat (1.0);

        for (int b = 0; b < bands; b += V::lanes)
        {
            const auto a = V::load (gainA + b);
            const auto al = V::load (alpha + b);
            const auto alphaTimesA = V::mul (al, a);
            const auto alphaOverA = V::div (al, a);
            const auto a0 = V::add (one, alphaOverA);
            V::store (coeffs[0] + b, V::div (V::add (one, alphaTimesA), a0));
            V::store (coeffs[1] + b, V::div (V::load (minusTwoCos + b), a0));
            V::store (coeffs[2] + b, V::div (V::sub (one, alphaTimesA), a0));
            V::store (coeffs[4] + b, V::div (V::sub (one, alphaOverA), a0));
        }

        // The peaking section's a1 equals its b1 (both -2 cos (w) / a0; both 0 in the identity), so the
        // cascade loads b1 for both; a1 is still stored for those who read the coefficients.
        for (int b = 0; b < bands; ++b)
            for (int k = 0; k < 5; ++k)
                st.cutCoeffs[cutSlot (b)][k][cutLane (b)] = st.cutCoeffs[cutSlot (b)][k][cutLane (b) + 1] =
                    coeffs[k == 3 ? 1 : k][b];
    }

    static constexpr KernelFunctions functions{&analyse<false>, &analyse<true>, &decay, &filter, &design};
};
} // namespace gouge::kernel
