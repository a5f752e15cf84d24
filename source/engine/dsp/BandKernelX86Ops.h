#pragma once

// What the x86 operation sets share: the cascade's operations on left/right pairs (and on two
// pairs with AVX), and the envelopes' four floats a register of SSE2 and AVX. Included only by the
// kernel source files: the anonymous namespace gives each file its own copy, compiled with that
// file's instruction set, so none can leak into another.

#include <immintrin.h>

namespace gouge::kernel
{
namespace
{
/** One left/right pair of doubles per 128-bit register. */
struct X86PairOps
{
    using Pair = __m128d;

    static Pair loadPair (const double* p) noexcept { return _mm_load_pd (p); }
    static void storePair (double* p, Pair v) noexcept { _mm_store_pd (p, v); }
    static Pair addPair (Pair a, Pair b) noexcept { return _mm_add_pd (a, b); }
    static Pair subPair (Pair a, Pair b) noexcept { return _mm_sub_pd (a, b); }
    static Pair mulPair (Pair a, Pair b) noexcept { return _mm_mul_pd (a, b); }

    static Pair widenPair (float left, float right) noexcept
    {
        return _mm_cvtps_pd (_mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)));
    }

    /** left = dry + (float (y) - dry) * wet, the same for right, in float. */
    static void mixPair (Pair y, float* left, float* right, float wet) noexcept
    {
        const __m128 dry = _mm_unpacklo_ps (_mm_load_ss (left), _mm_load_ss (right));
        const __m128 out = _mm_add_ps (dry, _mm_mul_ps (_mm_sub_ps (_mm_cvtpd_ps (y), dry), _mm_set1_ps (wet)));
        _mm_store_ss (left, out);
        _mm_store_ss (right, _mm_shuffle_ps (out, out, 1));
    }
};

/** Four envelopes per 128-bit register (SSE2 and AVX); select is each set's own. */
struct X86FourFloatOps
{
    using Float = __m128;

    static Float absFloat (Float v) noexcept { return _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))); }
    static Float splatFloat (float x) noexcept { return _mm_set1_ps (x); }
    static Float loadFloats (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void storeFloats (float* p, Float v) noexcept { _mm_storeu_ps (p, v); }
    static Float greater (Float a, Float b) noexcept { return _mm_cmpgt_ps (a, b); }
    static Float addFloat (Float a, Float b) noexcept { return _mm_add_ps (a, b); }
    static Float subFloat (Float a, Float b) noexcept { return _mm_sub_ps (a, b); }
    static Float mulFloat (Float a, Float b) noexcept { return _mm_mul_ps (a, b); }
};

#if defined(__AVX__)
/** Two pairs in one 256-bit register. */
struct AvxQuadOps : X86PairOps
{
    using Quad = __m256d;

    static Quad loadQuad (const double* p) noexcept { return _mm256_load_pd (p); }
    static void storeQuad (double* p, Quad v) noexcept { _mm256_store_pd (p, v); }
    static Quad addQuad (Quad a, Quad b) noexcept { return _mm256_add_pd (a, b); }
    static Quad subQuad (Quad a, Quad b) noexcept { return _mm256_sub_pd (a, b); }
    static Quad mulQuad (Quad a, Quad b) noexcept { return _mm256_mul_pd (a, b); }
    static Quad combine (Pair low, Pair high) noexcept
    {
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (low), high, 1);
    }
    static Pair lowPair (Quad v) noexcept { return _mm256_castpd256_pd128 (v); }
    static Pair highPair (Quad v) noexcept { return _mm256_extractf128_pd (v, 1); }
};
#endif
} // namespace
} // namespace gouge::kernel
