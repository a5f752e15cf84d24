#pragma once

// The engine's per-sample work, written once over a small set of vector operations and
// compiled in one source file per instruction set. Everything here is a template, so
// each instruction set gets its own copies and none can leak into another's code.
// Only IEEE additions, subtractions, multiplications and conversions are used, in the
// order of the plain formulas, so every instruction set gives the same bits.

#include "BandGrid.h"

namespace gouge::kernel
{
inline constexpr int bands = numBands;
inline constexpr int maxSpan = controlInterval;

/** Sections of the cut cascade run in groups over a whole span: a group's states stay in
    registers and its short chain per sample lets the processor overlap consecutive samples. */
inline constexpr int cascadeGroup = 4;

/** The data touched per sample, laid out for vector loads. */
struct alignas (64) KernelState
{
    // Band-pass of each band (b1 is 0 for this design and for the identity). The states are
    // kept negated, u = -s, which saves an operation per section. Dropping b1 x (= +-0) and
    // negating can change only the sign of a zero state, and the envelope takes |y|, so the
    // envelopes keep the plain formulas' bits.
    double bandB0[bands];
    double bandB2[bands];
    double bandA1[bands];
    double bandA2[bands];
    double stage1U1[bands];
    double stage1U2[bands];
    double stage2U1[bands];
    double stage2U2[bands];
    float envelope[bands];

    // Cut sections in groups of cascadeGroup bands; groups 0 and 1 form pair 0, groups 2 and 3
    // pair 1, and so on. Slot pair * cascadeGroup + section holds, per coefficient (b0, b1, b2,
    // a1, a2) and per state (s1, s2), four lanes: first group left, right, second group left, right.
    double cutCoeffs[bands / 2][5][4];
    double cutState[bands / 2][2][4];
};

// Where a band's cut section lives (internal linkage: each source file keeps its own copy).
static constexpr int cutSlot (int band) noexcept
{
    return (band / (2 * cascadeGroup)) * cascadeGroup + band % cascadeGroup;
}

static constexpr int cutLane (int band) noexcept { return 2 * ((band / cascadeGroup) % 2); }

/** The per-sample functions of one instruction set. */
struct KernelFunctions
{
    /** Runs count sidechain samples (already mixed, gained and made safe) through the analysis. */
    void (*analyse) (KernelState&, const double* sidechain, int count, float attack, float release) noexcept;

    /** The same when every band-pass has b2 = -b0 (after prepare), which saves two products per band. */
    void (*analyseBandPass) (KernelState&, const double* sidechain, int count, float attack, float release) noexcept;

    /** Lets every envelope fall for count samples without a sidechain. */
    void (*decay) (KernelState&, int count, float releaseKeep) noexcept;

    /** Filters and mixes count main samples (count <= maxSpan) with the current cut coefficients. */
    void (*filter) (KernelState&, float* left, float* right, int count, float wet) noexcept;

    /** The peaking design of every band from its A = 10^(gain / 40), its alpha and its -2 cos(w). */
    void (*design) (KernelState&, const double* gainA, const double* alpha, const double* minusTwoCos) noexcept;
};

/** The baseline x86-64 functions (SSE2), or null when they were not compiled in (other CPUs). */
const KernelFunctions* sse2Functions() noexcept;

/** The functions in plain C++ lanes, for any CPU. */
const KernelFunctions& portableFunctions() noexcept;

/** The AVX functions, or null when they were not compiled in. Only for CPUs that have AVX. */
const KernelFunctions* avxFunctions() noexcept;

/** The AVX-512 functions, or null when they were not compiled in. Only for CPUs that have AVX-512. */
const KernelFunctions* avx512Functions() noexcept;

/** The kernel body over an operation set V: V::Double holds V::lanes doubles, V::Float
    V::floatLanes floats (4, or 8 with AVX-512), V::Pair one left/right pair of doubles and V::Quad two pairs. */
template <class V> struct Kernel
{
    template <bool minusB0IsB2>
    static void analyse (KernelState& st, const double* sidechain, int count, float attack, float release) noexcept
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
                bandPass<minusB0IsB2, samples> (st, b + part * V::lanes, x, y2[part]);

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
    static void bandPass (KernelState& st, int b, const typename V::Double (&x)[samples],
                          typename V::Double (&y2)[samples]) noexcept
    {
        const auto b0 = V::load (st.bandB0 + b);
        const auto b2 = V::load (st.bandB2 + b);
        const auto a1 = V::load (st.bandA1 + b);
        const auto a2 = V::load (st.bandA2 + b);
        auto u11 = V::load (st.stage1U1 + b), u12 = V::load (st.stage1U2 + b);
        auto u21 = V::load (st.stage2U1 + b), u22 = V::load (st.stage2U2 + b);

        for (int k = 0; k < samples; ++k)
        {
            // y = b0 x + s1; s1 = b1 x - a1 y + s2 (b1 = 0); s2 = b2 x - a2 y; with u = -s.
            // With b2 = -b0, b2 x is exactly -(b0 x): the product is reused.
            const auto b0x = V::mul (b0, x[k]);
            const auto y1 = V::sub (b0x, u11);
            u11 = V::add (V::mul (a1, y1), u12);
            u12 = minusB0IsB2 ? V::add (V::mul (a2, y1), b0x) : V::sub (V::mul (a2, y1), V::mul (b2, x[k]));

            const auto b0y1 = V::mul (b0, y1);
            y2[k] = V::sub (b0y1, u21);
            u21 = V::add (V::mul (a1, y2[k]), u22);
            u22 = minusB0IsB2 ? V::add (V::mul (a2, y2[k]), b0y1) : V::sub (V::mul (a2, y2[k]), V::mul (b2, y1));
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
                // y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y.
                const auto y = V::addPair (V::mulPair (V::loadPair (c[k][0] + lane), x), s1[k]);
                s1[k] = V::addPair (V::subPair (V::mulPair (V::loadPair (c[k][1] + lane), x),
                                                V::mulPair (V::loadPair (c[k][3] + lane), y)),
                                    s2[k]);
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

        for (int n = pairSkew; n < count; ++n)
        {
            auto x = V::combine (V::loadPair (signal[n]), V::loadPair (firstGroupOut[n - pairSkew]));
            for (int k = 0; k < cascadeGroup; ++k)
            {
                const auto y = V::addQuad (V::mulQuad (V::loadQuad (c[k][0]), x), s1[k]);
                s1[k] = V::addQuad (
                    V::subQuad (V::mulQuad (V::loadQuad (c[k][1]), x), V::mulQuad (V::loadQuad (c[k][3]), y)), s2[k]);
                s2[k] = V::subQuad (V::mulQuad (V::loadQuad (c[k][2]), x), V::mulQuad (V::loadQuad (c[k][4]), y));
                x = y;
            }
            V::storePair (firstGroupOut[n], V::lowPair (x));
            V::storePair (signal[n - pairSkew], V::highPair (x));
        }

        for (int k = 0; k < cascadeGroup; ++k)
        {
            V::storeQuad (s[k][0], s1[k]);
            V::storeQuad (s[k][1], s2[k]);
        }

        runGroup (st, pair, 2, firstGroupOut, signal, count - pairSkew, count);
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

        for (int b = 0; b < bands; ++b)
            for (int k = 0; k < 5; ++k)
                st.cutCoeffs[cutSlot (b)][k][cutLane (b)] = st.cutCoeffs[cutSlot (b)][k][cutLane (b) + 1] =
                    coeffs[k == 3 ? 1 : k][b];
    }

    static constexpr KernelFunctions functions{&analyse<false>, &analyse<true>, &decay, &filter, &design};
};
} // namespace gouge::kernel
