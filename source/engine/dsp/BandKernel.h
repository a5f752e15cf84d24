#pragma once

// The engine's per-sample work, written once over a small set of vector operations and
// compiled in one source file per instruction set. What keeps each instruction set's code
// apart is linkage, not templates: every operation set lives in its file's anonymous
// namespace, so each Kernel<V> and everything it instantiates has internal linkage, and the
// file's one entry function is all it exports. A shared inline function, or a standard
// template instantiated here with types not of this file, would be a weak symbol that the linker may keep from the
// AVX-512 file for every caller; the kernel objects' exported symbols are checked at -O0 and at the build's own level
// (tests/isa). Only IEEE additions, subtractions, multiplications and conversions are used, in the order of the plain
// formulas, so every instruction set gives the same bits.

#include "engine/dsp/BandKernelState.h"

#include <algorithm>

namespace gouge::kernel
{
/** The order an operation set runs the analysis in; each gives the same bits. */
enum class AnalysisOrder
{
    /** Per step of bands, sample by sample: both sections, then the envelope (the vector sets). */
    sampleBySample,
    /** Two samples a pass over all bands, each pass loading and storing the states: plain C++ lanes
        measure faster so (12 % on x86-64 with GCC), the vector sets slower. */
    inPasses
};

/** Two left/right pairs side by side, for operation sets Ops whose registers (or plain values) hold
    one Pair: each operation on a quad is the pair's on both halves. */
template <class Ops, class Pair> struct QuadOfPairs
{
    struct Quad
    {
        Pair low, high;
    };

    static Quad loadQuad (const double* p) noexcept { return {Ops::loadPair (p), Ops::loadPair (p + 2)}; }
    static void storeQuad (double* p, Quad v) noexcept
    {
        Ops::storePair (p, v.low);
        Ops::storePair (p + 2, v.high);
    }
    static Quad addQuad (Quad a, Quad b) noexcept
    {
        return {Ops::addPair (a.low, b.low), Ops::addPair (a.high, b.high)};
    }
    static Quad subQuad (Quad a, Quad b) noexcept
    {
        return {Ops::subPair (a.low, b.low), Ops::subPair (a.high, b.high)};
    }
    static Quad mulQuad (Quad a, Quad b) noexcept
    {
        return {Ops::mulPair (a.low, b.low), Ops::mulPair (a.high, b.high)};
    }
    static Quad combine (Pair low, Pair high) noexcept { return {low, high}; }
    static Pair lowPair (Quad v) noexcept { return v.low; }
    static Pair highPair (Quad v) noexcept { return v.high; }
};

/** The kernel body over an operation set V: V::Double holds V::lanes doubles, V::Float
    V::floatLanes floats (4, or 8 with AVX-512), V::Pair one left/right pair of doubles and V::Quad two pairs. */
template <class V> struct Kernel
{
    /** Registers of doubles run side by side in the analysis: each band's filters are a chain of
        dependent operations from sample to sample, so two independent chains fill the gaps. */
    static constexpr int analysisChains = 2;

    /** Bands per step of the sample-by-sample analysis: SSE2 4 (two registers of doubles, one of
        floats), AVX 8 (two and two), AVX-512 16 (two and two). */
    static constexpr int analysisStep = std::max (V::floatLanes, int{V::lanes} * analysisChains);

    template <bool b2IsMinusB0>
    static void analyse (KernelState& st, const double* sidechain, int count, float attack, float release) noexcept
    {
        if constexpr (V::analysisOrder == AnalysisOrder::inPasses)
        {
            analyseInPasses<b2IsMinusB0> (st, sidechain, count, attack, release);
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

            for (int n = 0; n < count; ++n)
            {
                const auto x = V::splat (sidechain[n]);
                typename V::Double y1[parts], y2[parts];
                for (int part = 0; part < parts; ++part)
                    y1[part] = bandPassSection<b2IsMinusB0> (st, b + part * V::lanes, x, u11[part], u12[part]);
                for (int part = 0; part < parts; ++part)
                    y2[part] = bandPassSection<b2IsMinusB0> (st, b + part * V::lanes, y1[part], u21[part], u22[part]);

                for (int e = 0; e < envelopes; ++e)
                {
                    const auto magnitude = V::absFloat (V::toFloats (y2 + e * partsPerEnvelope));
                    const auto coeff = V::select (V::greater (magnitude, env[e]), attackV, releaseV);
                    env[e] = V::addFloat (env[e], V::mulFloat (V::subFloat (magnitude, env[e]), coeff));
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
    template <bool b2IsMinusB0>
    static typename V::Double bandPassSection (const KernelState& st, int b, typename V::Double x,
                                               typename V::Double& u1, typename V::Double& u2) noexcept
    {
        const auto b0x = V::mul (V::load (st.bandB0 + b), x);
        const auto y = V::sub (b0x, u1);
        u1 = V::add (V::mul (V::load (st.bandA1 + b), y), u2);
        u2 = b2IsMinusB0 ? V::add (V::mul (V::load (st.bandA2 + b), y), b0x)
                         : V::sub (V::mul (V::load (st.bandA2 + b), y), V::mul (V::load (st.bandB2 + b), x));
        return y;
    }

    /** The analysis in passes of two samples over all bands, each pass loading and storing the states. */
    template <bool b2IsMinusB0>
    static void analyseInPasses (KernelState& st, const double* sidechain, int count, float attack,
                                 float release) noexcept
    {
        const auto attackV = V::splatFloat (attack);
        const auto releaseV = V::splatFloat (release);

        // Two samples per pass load and store each band's states once for both.
        int n = 0;
        for (; n + 2 <= count; n += 2)
            analyseSamples<b2IsMinusB0, 2> (st, sidechain + n, attackV, releaseV);
        if (n < count)
            analyseSamples<b2IsMinusB0, 1> (st, sidechain + n, attackV, releaseV);
    }

    template <bool b2IsMinusB0, int samples>
    static void analyseSamples (KernelState& st, const double* sidechain, typename V::Float attackV,
                                typename V::Float releaseV) noexcept
    {
        typename V::Double x[samples];
        for (int k = 0; k < samples; ++k)
            x[k] = V::splat (sidechain[k]);

        // V::floatLanes bands per envelope step, in V::floatLanes / V::lanes values of doubles.
        constexpr int parts = V::floatLanes / V::lanes;
        for (int b = 0; b < bands; b += V::floatLanes)
        {
            typename V::Double y2[parts][samples];
            for (int part = 0; part < parts; ++part)
                bandPassSamples<b2IsMinusB0, samples> (st, b + part * V::lanes, x, y2[part]);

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
    template <bool b2IsMinusB0, int samples>
    static void bandPassSamples (KernelState& st, int b, const typename V::Double (&x)[samples],
                                 typename V::Double (&y2)[samples]) noexcept
    {
        auto u11 = V::load (st.stage1U1 + b), u12 = V::load (st.stage1U2 + b);
        auto u21 = V::load (st.stage2U1 + b), u22 = V::load (st.stage2U2 + b);

        for (int k = 0; k < samples; ++k)
        {
            const auto y1 = bandPassSection<b2IsMinusB0> (st, b, x[k], u11, u12);
            y2[k] = bandPassSection<b2IsMinusB0> (st, b, y1, u21, u22);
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
            s1[k] = V::loadPair (s[k].s1 + lane);
            s2[k] = V::loadPair (s[k].s2 + lane);
        }

        for (int n = first; n < end; ++n)
        {
            auto x = V::loadPair (in[n]);
            for (int k = 0; k < cascadeGroup; ++k)
            {
                // y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y.
                const auto b0 = V::loadPair (c[k].b0 + lane), b2 = V::loadPair (c[k].b2 + lane);
                const auto b1 = V::loadPair (c[k].b1 + lane), a1 = b1; // the peaking design's a1 is its b1
                const auto a2 = V::loadPair (c[k].a2 + lane);
                const auto y = V::addPair (V::mulPair (b0, x), s1[k]);
                s1[k] = V::addPair (V::subPair (V::mulPair (b1, x), V::mulPair (a1, y)), s2[k]);
                s2[k] = V::subPair (V::mulPair (b2, x), V::mulPair (a2, y));
                x = y;
            }
            V::storePair (out[n], x);
        }

        for (int k = 0; k < cascadeGroup; ++k)
        {
            V::storePair (s[k].s1 + lane, s1[k]);
            V::storePair (s[k].s2 + lane, s2[k]);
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
            s1[k] = V::loadQuad (s[k].s1);
            s2[k] = V::loadQuad (s[k].s2);
        }

        for (int n = pairSkew; n < count; ++n)
        {
            auto x = V::combine (V::loadPair (signal[n]), V::loadPair (firstGroupOut[n - pairSkew]));
            for (int k = 0; k < cascadeGroup; ++k)
                x = section (c[k], s1[k], s2[k], x);
            V::storePair (firstGroupOut[n], V::lowPair (x));
            V::storePair (signal[n - pairSkew], V::highPair (x));
        }

        for (int k = 0; k < cascadeGroup; ++k)
        {
            V::storeQuad (s[k].s1, s1[k]);
            V::storeQuad (s[k].s2, s2[k]);
        }

        runGroup (st, pair, 2, firstGroupOut, signal, count - pairSkew, count);
    }

    /** One section of both groups of a pair on one quad of samples:
        y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y. */
    static typename V::Quad section (const CutSection& c, typename V::Quad& s1, typename V::Quad& s2,
                                     typename V::Quad x) noexcept
    {
        const auto b0 = V::loadQuad (c.b0), b2 = V::loadQuad (c.b2);
        const auto b1 = V::loadQuad (c.b1), a1 = b1; // the peaking design's a1 is its b1
        const auto a2 = V::loadQuad (c.a2);
        const auto y = V::addQuad (V::mulQuad (b0, x), s1);
        s1 = V::addQuad (V::subQuad (V::mulQuad (b1, x), V::mulQuad (a1, y)), s2);
        s2 = V::subQuad (V::mulQuad (b2, x), V::mulQuad (a2, y));
        return y;
    }

    /** The Audio EQ Cookbook's peaking equaliser for every band, from A = 10^(gain / 40), alpha =
        sin (w) / (2 Q) and -2 cos (w): with a0 = 1 + alpha / A,
        b0 = (1 + alpha A) / a0, b1 = -2 cos (w) / a0, b2 = (1 - alpha A) / a0, a1 = b1, a2 = (1 - alpha / A) / a0. */
    static void design (KernelState& st, const double* gainA, const double* alpha, const double* minusTwoCos) noexcept
    {
        // Designed band by band in vectors, then spread into the cascade's slots and lanes.
        struct alignas (64) Designed
        {
            double b0[bands], b1[bands], b2[bands], a2[bands];
        } designed;
        const auto one = V::splat (1.0);

        for (int b = 0; b < bands; b += V::lanes)
        {
            const auto a = V::load (gainA + b);
            const auto al = V::load (alpha + b);
            const auto alphaTimesA = V::mul (al, a);
            const auto alphaOverA = V::div (al, a);
            const auto a0 = V::add (one, alphaOverA);
            V::store (designed.b0 + b, V::div (V::add (one, alphaTimesA), a0));
            V::store (designed.b1 + b, V::div (V::load (minusTwoCos + b), a0));
            V::store (designed.b2 + b, V::div (V::sub (one, alphaTimesA), a0));
            V::store (designed.a2 + b, V::div (V::sub (one, alphaOverA), a0));
        }

        // Each band's section is the same for left and right: two neighbouring lanes. The cascade
        // loads b1 for a1; a1 is still stored for those who read the coefficients.
        for (int b = 0; b < bands; ++b)
        {
            auto& c = st.cutCoeffs[cutSlot (b)];
            const int lane = cutLane (b);
            c.b0[lane] = c.b0[lane + 1] = designed.b0[b];
            c.b1[lane] = c.b1[lane + 1] = c.a1[lane] = c.a1[lane + 1] = designed.b1[b];
            c.b2[lane] = c.b2[lane + 1] = designed.b2[b];
            c.a2[lane] = c.a2[lane + 1] = designed.a2[b];
        }
    }

    static constexpr KernelFunctions functions{&analyse<false>, &analyse<true>, &decay, &filter, &design};
};
} // namespace gouge::kernel
