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

    // Cut sections: each coefficient twice (left lane, right lane), the order b0, b1, b2, a1, a2;
    // states as [band][s1 or s2][left or right].
    double cutCoeffs[bands][5][2];
    double cutState[bands][2][2];
};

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
template <class V>
struct Kernel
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
        alignas (16) double signal[maxSpan][2];

        for (int n = 0; n < count; ++n)
            V::storePair (signal[n], V::widenPair (left[n], right[n]));

        for (int first = 0; first < bands; first += cascadeGroup)
        {
            for (int n = 0; n < count; ++n)
            {
                auto x = V::loadPair (signal[n]);

                for (int b = first; b < first + cascadeGroup; ++b)
                {
                    const auto& c = st.cutCoeffs[b];
                    auto& s = st.cutState[b];
                    const auto y = V::addPair (V::mulPair (V::loadPair (c[0]), x), V::loadPair (s[0]));
                    V::storePair (s[0], V::addPair (V::subPair (V::mulPair (V::loadPair (c[1]), x),
                                                                V::mulPair (V::loadPair (c[3]), y)),
                                                    V::loadPair (s[1])));
                    V::storePair (s[1], V::subPair (V::mulPair (V::loadPair (c[2]), x), V::mulPair (V::loadPair (c[4]), y)));
                    x = y;
                }

                V::storePair (signal[n], x);
            }
        }

        for (int n = 0; n < count; ++n)
            V::mixPair (V::loadPair (signal[n]), left + n, right + n, wet);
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
                st.cutCoeffs[b][k][0] = st.cutCoeffs[b][k][1] = coeffs[k == 3 ? 1 : k][b];
    }

    static constexpr KernelFunctions functions { &analyse, &decay, &filter, &design };
};
} // namespace gouge::kernel
