#pragma once

// The engine's per-sample work, written once over a small set of vector operations and
// compiled in one source file per instruction set. Everything here is a template, so
// each instruction set gets its own copies and none can leak into another's code.
// Only IEEE additions, subtractions, multiplications and conversions are used, in the
// order of the plain formulas, so every instruction set gives the same bits.

#include <algorithm>
#include <type_traits>

namespace gouge::kernel
{
inline constexpr int bands = 32;
inline constexpr int maxSpan = 32;

/** The cut cascade runs in pairs of two groups of this many sections: one register (V::Quad) holds
    one section of each group for both channels, and a pair's sections run as a wavefront. */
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
                u12[p] =
                    minusB0IsB2 ? V::add (V::mul (a2[p], y1), b0x) : V::sub (V::mul (a2[p], y1), V::mul (b2[p], x));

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
            filterPair (st, pair, signal, count);

        for (int n = 0; n < count; ++n)
            V::mixPair (V::loadPair (signal[n]), left + n, right + n, wet);
    }

    /** Positions on a pair's diagonal: position d = h * cascadeGroup + j is slot j's lane half h, band
        pair * depth + d of the cascade. */
    static constexpr int depth = 2 * cascadeGroup;

    /** The eight sections of a pair as a wavefront: at step m, position d works on sample m - d, taking
        what position d - 1 gave at step m - 1. The four slots of a step are then independent of each
        other, so each step's work overlaps fully and only each section's own state chain is serial.
        All samples of a span share the coefficients, so every position uses the same ones. */
    static void filterPair (KernelState& st, int pair, double (&signal)[maxSpan][2], int count) noexcept
    {
        const auto* c = st.cutCoeffs + pair * cascadeGroup;
        auto* s = st.cutState + pair * cascadeGroup;
        typename V::Quad s1[cascadeGroup], s2[cascadeGroup], y[cascadeGroup];
        for (int j = 0; j < cascadeGroup; ++j)
        {
            s1[j] = V::loadQuad (s[j][0]);
            s2[j] = V::loadQuad (s[j][1]);
            y[j] = s1[j]; // not read before it is written: the first steps keep positions not yet started
        }

        // One step of the diagonal. While it fills and drains (ramp), positions whose sample lies outside
        // the span keep their state: their lanes of the results are discarded.
        const auto step = [&](int m, auto ramp) __attribute__ ((always_inline))
        {
            const auto input = m < count ? V::loadPair (signal[m]) : V::lowPair (y[0]);
            typename V::Quad x[cascadeGroup];
            x[0] = V::combine (input, V::lowPair (y[cascadeGroup - 1]));
            for (int j = 1; j < cascadeGroup; ++j)
                x[j] = y[j - 1];

            for (int j = 0; j < cascadeGroup; ++j)
            {
                // y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y.
                const auto out = V::addQuad (V::mulQuad (V::loadQuad (c[j][0]), x[j]), s1[j]);
                const auto next1 = V::addQuad (
                    V::subQuad (V::mulQuad (V::loadQuad (c[j][1]), x[j]), V::mulQuad (V::loadQuad (c[j][3]), out)),
                    s2[j]);
                const auto next2 =
                    V::subQuad (V::mulQuad (V::loadQuad (c[j][2]), x[j]), V::mulQuad (V::loadQuad (c[j][4]), out));

                if constexpr (! decltype (ramp)::value)
                {
                    y[j] = out, s1[j] = next1, s2[j] = next2;
                }
                else
                {

                    const bool lowActive = 0 <= m - j && m - j < count;
                    const bool highActive = 0 <= m - j - cascadeGroup && m - j - cascadeGroup < count;
                    const auto keep = [lowActive, highActive] (typename V::Quad old, typename V::Quad fresh)
                    {
                        return V::combine (lowActive ? V::lowPair (fresh) : V::lowPair (old),
                                           highActive ? V::highPair (fresh) : V::highPair (old));
                    };
                    y[j] = keep (y[j], out);
                    s1[j] = keep (s1[j], next1);
                    s2[j] = keep (s2[j], next2);
                }
            }

            // The last position has finished sample m - (depth - 1); its input was read long before.
            if (m >= depth - 1)
                V::storePair (signal[m - (depth - 1)], V::highPair (y[cascadeGroup - 1]));
        };

        const int fillEnd = std::min (depth - 1, count + depth - 1);
        int m = 0;
        for (; m < fillEnd; ++m)
            step (m, std::true_type{});
        for (; m < count; ++m)
            step (m, std::false_type{});
        for (; m < count + depth - 1; ++m)
            step (m, std::true_type{});

        for (int j = 0; j < cascadeGroup; ++j)
        {
            V::storeQuad (s[j][0], s1[j]);
            V::storeQuad (s[j][1], s2[j]);
        }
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
