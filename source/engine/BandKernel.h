#pragma once

// The engine's per-sample work, written once over a small set of vector operations and
// compiled in one source file per instruction set. Everything here is a template, so
// each instruction set gets its own copies and none can leak into another's code.
// Only IEEE additions, subtractions, multiplications and conversions are used, in the
// order of the plain formulas, so every instruction set gives the same bits.

namespace gouge::kernel
{
inline constexpr int bands = 32;
inline constexpr int maxSpan = 32;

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
    /** Bands analysed side by side over a whole run of samples: two envelope registers, so that two
        independent chains overlap while each band's states and envelope stay in registers. */
    static constexpr int analysisBands = 2 * V::floatLanes;

    template <bool minusB0IsB2>
    static void analyse (KernelState& st, const double* sidechain, int count, float attack, float release) noexcept
    {
        const auto attackV = V::splatFloat (attack);
        const auto releaseV = V::splatFloat (release);

        for (int b = 0; b < bands; b += analysisBands)
            analyseBands<minusB0IsB2> (st, b, sidechain, count, attackV, releaseV);
    }

    /** Both band-pass sections and the envelope of analysisBands bands from band b on, for count samples. */
    template <bool minusB0IsB2>
    static void analyseBands (KernelState& st, int b, const double* sidechain, int count, typename V::Float attackV,
                              typename V::Float releaseV) noexcept
    {
        constexpr int parts = analysisBands / V::lanes;
        constexpr int partsPerEnvelope = V::floatLanes / V::lanes;
        constexpr int envelopes = analysisBands / V::floatLanes;

        typename V::Double b0[parts], b2[parts], a1[parts], a2[parts], u11[parts], u12[parts], u21[parts], u22[parts];
        for (int p = 0; p < parts; ++p)
        {
            const int band = b + p * V::lanes;
            b0[p] = V::load (st.bandB0 + band);
            b2[p] = V::load (st.bandB2 + band);
            a1[p] = V::load (st.bandA1 + band);
            a2[p] = V::load (st.bandA2 + band);
            u11[p] = V::load (st.stage1U1 + band);
            u12[p] = V::load (st.stage1U2 + band);
            u21[p] = V::load (st.stage2U1 + band);
            u22[p] = V::load (st.stage2U2 + band);
        }
        typename V::Float env[envelopes];
        for (int e = 0; e < envelopes; ++e)
            env[e] = V::loadFloats (st.envelope + b + e * V::floatLanes);

        // Each sample's envelope step comes after the next sample's band-pass sections in program order,
        // so the processor always has independent work in flight while a step waits for its chain.
        const auto bandPass = [&] (double sample, typename V::Double (&y2)[parts])
        {
            const auto x = V::splat (sample);
            for (int p = 0; p < parts; ++p)
            {
                // y = b0 x + s1; s1 = b1 x - a1 y + s2 (b1 = 0); s2 = b2 x - a2 y; with u = -s.
                // With b2 = -b0, b2 x is exactly -(b0 x): the product is reused.
                const auto b0x = V::mul (b0[p], x);
                const auto y1 = V::sub (b0x, u11[p]);
                u11[p] = V::add (V::mul (a1[p], y1), u12[p]);
                u12[p] = minusB0IsB2 ? V::add (V::mul (a2[p], y1), b0x) : V::sub (V::mul (a2[p], y1), V::mul (b2[p], x));

                const auto b0y1 = V::mul (b0[p], y1);
                y2[p] = V::sub (b0y1, u21[p]);
                u21[p] = V::add (V::mul (a1[p], y2[p]), u22[p]);
                u22[p] = minusB0IsB2 ? V::add (V::mul (a2[p], y2[p]), b0y1)
                                     : V::sub (V::mul (a2[p], y2[p]), V::mul (b2[p], y1));
            }
        };
        const auto follow = [&] (const typename V::Double (&y2)[parts])
        {
            for (int e = 0; e < envelopes; ++e)
            {
                typename V::Double sample[partsPerEnvelope];
                for (int p = 0; p < partsPerEnvelope; ++p)
                    sample[p] = y2[e * partsPerEnvelope + p];

                const auto level = V::absFloat (V::toFloats (sample));
                const auto coeff = V::select (V::greater (level, env[e]), attackV, releaseV);
                env[e] = V::addFloat (env[e], V::mulFloat (V::subFloat (level, env[e]), coeff));
            }
        };

        if (count > 0)
        {
            typename V::Double y2[2][parts];
            bandPass (sidechain[0], y2[0]);
            for (int n = 1; n < count; ++n)
            {
                bandPass (sidechain[n], y2[n % 2]);
                follow (y2[(n - 1) % 2]);
            }
            follow (y2[(count - 1) % 2]);
        }

        for (int p = 0; p < parts; ++p)
        {
            const int band = b + p * V::lanes;
            V::store (st.stage1U1 + band, u11[p]);
            V::store (st.stage1U2 + band, u12[p]);
            V::store (st.stage2U1 + band, u21[p]);
            V::store (st.stage2U2 + band, u22[p]);
        }
        for (int e = 0; e < envelopes; ++e)
            V::storeFloats (st.envelope + b + e * V::floatLanes, env[e]);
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
