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

/** Sections of the cut cascade run as groups over a whole span: a short chain per sample
    lets the processor overlap consecutive samples. */
inline constexpr int cascadeGroup = 8;

/** The data touched per sample, laid out for vector loads. */
struct alignas (64) KernelState
{
    // Band-pass of each band (b1 is 0 for this design and for the identity). The states are
    // kept negated, u = -s, which gives the same values with one operation less per section.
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
    // pair 1. Slot pair * 8 + section holds, per coefficient (b0, b1, b2, a1, a2) and per state
    // (s1, s2), four lanes: first group left, right, second group left, right.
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

    /** Lets every envelope fall for count samples without a sidechain. */
    void (*decay) (KernelState&, int count, float releaseKeep) noexcept;

    /** Filters and mixes count main samples (count <= maxSpan) with the current cut coefficients. */
    void (*filter) (KernelState&, float* left, float* right, int count, float wet) noexcept;

    /** The peaking design of every band from its A = 10^(gain / 40), its alpha and its -2 cos(w). */
    void (*design) (KernelState&, const double* gainA, const double* alpha, const double* minusTwoCos) noexcept;
};

/** The baseline x86-64 functions (SSE2). */
const KernelFunctions& sse2Functions() noexcept;

/** The AVX functions, or null when they were not compiled in. Only for CPUs that have AVX. */
const KernelFunctions* avxFunctions() noexcept;

/** The kernel body over an operation set V: V::Double holds V::lanes doubles, V::Float holds
    at least as many floats, V::Pair holds one left/right pair of doubles. */
template <class V> struct Kernel
{
    static void analyse (KernelState& st, const double* sidechain, int count, float attack, float release) noexcept
    {
        const auto attackV = V::splatFloat (attack);
        const auto releaseV = V::splatFloat (release);

        for (int n = 0; n < count; ++n)
        {
            const auto x = V::splat (sidechain[n]);

            for (int b = 0; b < bands; b += V::lanes)
            {
                const auto b0 = V::load (st.bandB0 + b);
                const auto b2 = V::load (st.bandB2 + b);
                const auto a1 = V::load (st.bandA1 + b);
                const auto a2 = V::load (st.bandA2 + b);

                // y = b0 x + s1; s1 = b1 x - a1 y + s2 (b1 = 0); s2 = b2 x - a2 y; with u = -s.
                const auto y1 = V::sub (V::mul (b0, x), V::load (st.stage1U1 + b));
                V::store (st.stage1U1 + b, V::add (V::mul (a1, y1), V::load (st.stage1U2 + b)));
                V::store (st.stage1U2 + b, V::sub (V::mul (a2, y1), V::mul (b2, x)));

                const auto y2 = V::sub (V::mul (b0, y1), V::load (st.stage2U1 + b));
                V::store (st.stage2U1 + b, V::add (V::mul (a1, y2), V::load (st.stage2U2 + b)));
                V::store (st.stage2U2 + b, V::sub (V::mul (a2, y2), V::mul (b2, y1)));

                const auto e = V::absFloat (V::toFloat (y2));
                const auto env = V::loadFloat (st.envelope + b);
                const auto coeff = V::select (V::greater (e, env), attackV, releaseV);
                V::storeFloat (st.envelope + b, V::addFloat (env, V::mulFloat (V::subFloat (e, env), coeff)));
            }
        }
    }

    static void decay (KernelState& st, int count, float releaseKeep) noexcept
    {
        const auto keep = V::splatFloat (releaseKeep);

        for (int b = 0; b < bands; b += V::lanes)
        {
            auto env = V::loadFloat (st.envelope + b);
            for (int n = 0; n < count; ++n)
                env = V::mulFloat (env, keep);
            V::storeFloat (st.envelope + b, env);
        }
    }

    static void filter (KernelState& st, float* left, float* right, int count, float wet) noexcept
    {
        alignas (32) double signal[maxSpan][2];

        for (int n = 0; n < count; ++n)
            V::storePair (signal[n], V::widenPair (left[n], right[n]));

        for (int pair = 0; pair < bands / (2 * cascadeGroup); ++pair)
        {
            if constexpr (V::lanes >= 4)
            {
                if (count > pairSkew)
                {
                    filterPairSkewed (st, pair, signal, count);
                    continue;
                }
            }

            for (int lane = 0; lane < 4; lane += 2)
                for (int n = 0; n < count; ++n)
                    V::storePair (signal[n], runGroup (st, pair, lane, V::loadPair (signal[n])));
        }

        for (int n = 0; n < count; ++n)
            V::mixPair (V::loadPair (signal[n]), left + n, right + n, wet);
    }

    /** One sample (left and right) through the cascadeGroup sections of one group. */
    static typename V::Pair runGroup (KernelState& st, int pair, int lane, typename V::Pair x) noexcept
    {
        for (int section = pair * cascadeGroup; section < (pair + 1) * cascadeGroup; ++section)
        {
            const auto& c = st.cutCoeffs[section];
            auto& s = st.cutState[section];
            // y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y.
            const auto y = V::addPair (V::mulPair (V::loadPair (c[0] + lane), x), V::loadPair (s[0] + lane));
            V::storePair (s[0] + lane, V::addPair (V::subPair (V::mulPair (V::loadPair (c[1] + lane), x),
                                                               V::mulPair (V::loadPair (c[3] + lane), y)),
                                                   V::loadPair (s[1] + lane)));
            V::storePair (s[1] + lane, V::subPair (V::mulPair (V::loadPair (c[2] + lane), x),
                                                   V::mulPair (V::loadPair (c[4] + lane), y)));
            x = y;
        }
        return x;
    }

    /** With four lanes, the two groups of a pair run side by side, the second pairSkew samples
        behind the first, so that each sample's work does not wait for the previous sample's. */
    static constexpr int pairSkew = 4;

    static void filterPairSkewed (KernelState& st, int pair, double (&signal)[maxSpan][2], int count) noexcept
    {
        alignas (16) double firstGroupOut[maxSpan][2];

        for (int n = 0; n < pairSkew; ++n)
            V::storePair (firstGroupOut[n], runGroup (st, pair, 0, V::loadPair (signal[n])));

        for (int n = pairSkew; n < count; ++n)
        {
            auto x = V::combine (V::loadPair (signal[n]), V::loadPair (firstGroupOut[n - pairSkew]));

            for (int section = pair * cascadeGroup; section < (pair + 1) * cascadeGroup; ++section)
            {
                const auto& c = st.cutCoeffs[section];
                auto& s = st.cutState[section];
                const auto y = V::add (V::mul (V::load (c[0]), x), V::load (s[0]));
                V::store (s[0],
                          V::add (V::sub (V::mul (V::load (c[1]), x), V::mul (V::load (c[3]), y)), V::load (s[1])));
                V::store (s[1], V::sub (V::mul (V::load (c[2]), x), V::mul (V::load (c[4]), y)));
                x = y;
            }

            V::storePair (firstGroupOut[n], V::lowPair (x));
            V::storePair (signal[n - pairSkew], V::highPair (x));
        }

        for (int n = count - pairSkew; n < count; ++n)
            V::storePair (signal[n], runGroup (st, pair, 2, V::loadPair (firstGroupOut[n])));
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

    static constexpr KernelFunctions functions{&analyse, &decay, &filter, &design};
};
} // namespace gouge::kernel
