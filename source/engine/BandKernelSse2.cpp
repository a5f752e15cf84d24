#include "engine/BandKernel.h"
#include "engine/CpuFeatures.h"

#if GOUGE_SSE2_KERNEL && GOUGE_TARGET_X86_64

#include "engine/BandKernelX86Pairs.h"

namespace gouge::kernel
{
namespace
{
/** Baseline x86-64: two bands per register in the analysis; left and right share one register in the cascade. */
struct Sse2 : X86PairOps
{
    static constexpr int lanes = 2;
    static constexpr int floatLanes = 4;
    using Double = __m128d;
    using Float = __m128;

    static Double splat (double x) noexcept { return _mm_set1_pd (x); }
    static Double load (const double* p) noexcept { return _mm_load_pd (p); }
    static void store (double* p, Double v) noexcept { _mm_store_pd (p, v); }
    static Double add (Double a, Double b) noexcept { return _mm_add_pd (a, b); }
    static Double sub (Double a, Double b) noexcept { return _mm_sub_pd (a, b); }
    static Double mul (Double a, Double b) noexcept { return _mm_mul_pd (a, b); }
    static Double div (Double a, Double b) noexcept { return _mm_div_pd (a, b); }

    static Float toFloats (const Double (&v)[2]) noexcept
    {
        return _mm_movelh_ps (_mm_cvtpd_ps (v[0]), _mm_cvtpd_ps (v[1]));
    }
    static Float absFloat (Float v) noexcept { return _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))); }
    static Float splatFloat (float x) noexcept { return _mm_set1_ps (x); }
    static Float loadFloats (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void storeFloats (float* p, Float v) noexcept { _mm_storeu_ps (p, v); }
    static Float greater (Float a, Float b) noexcept { return _mm_cmpgt_ps (a, b); }
    /** b ^ (mask & (a ^ b)): the same bits as (mask & a) | (~mask & b), one operation fewer in a loop
        where a and b do not change (a ^ b is taken once). */
    static Float select (Float mask, Float a, Float b) noexcept
    {
        return _mm_xor_ps (b, _mm_and_ps (mask, _mm_xor_ps (a, b)));
    }
    static Float addFloat (Float a, Float b) noexcept { return _mm_add_ps (a, b); }
    static Float subFloat (Float a, Float b) noexcept { return _mm_sub_ps (a, b); }
    static Float mulFloat (Float a, Float b) noexcept { return _mm_mul_ps (a, b); }

    /** Two pairs side by side in two registers. */
    struct Quad
    {
        __m128d low, high;
    };
    static Quad loadQuad (const double* p) noexcept { return {_mm_load_pd (p), _mm_load_pd (p + 2)}; }
    static void storeQuad (double* p, Quad v) noexcept
    {
        _mm_store_pd (p, v.low);
        _mm_store_pd (p + 2, v.high);
    }
    static Quad addQuad (Quad a, Quad b) noexcept { return {_mm_add_pd (a.low, b.low), _mm_add_pd (a.high, b.high)}; }
    static Quad subQuad (Quad a, Quad b) noexcept { return {_mm_sub_pd (a.low, b.low), _mm_sub_pd (a.high, b.high)}; }
    static Quad mulQuad (Quad a, Quad b) noexcept { return {_mm_mul_pd (a.low, b.low), _mm_mul_pd (a.high, b.high)}; }
    static Quad combine (Pair low, Pair high) noexcept { return {low, high}; }
    static Pair lowPair (Quad v) noexcept { return v.low; }
    static Pair highPair (Quad v) noexcept { return v.high; }
};
} // namespace

const KernelFunctions* sse2Functions() noexcept { return &Kernel<Sse2>::functions; }
} // namespace gouge::kernel

#else

namespace gouge::kernel
{
const KernelFunctions* sse2Functions() noexcept { return nullptr; }
} // namespace gouge::kernel

#endif
