#include "engine/dsp/BandKernel.h"
#include "engine/dsp/CpuFeatures.h"

#if GOUGE_SSE2_KERNEL && GOUGE_TARGET_X86_64

#include "engine/dsp/BandKernelX86Ops.h"

namespace gouge::kernel
{
namespace
{
/** Baseline x86-64: two bands per register in the analysis; left and right share one register in the cascade. */
struct Sse2 : X86PairOps, X86FourFloatOps, QuadOfPairs<Sse2, X86PairOps::Pair>
{
    static constexpr int lanes = 2;
    static constexpr int floatLanes = 4;
    static constexpr AnalysisOrder analysisOrder = AnalysisOrder::sampleBySample;
    using Double = __m128d;

    static Double splat (double x) noexcept { return _mm_set1_pd (x); }
    static Double load (const double* p) noexcept { return _mm_load_pd (p); }
    static void store (double* p, Double v) noexcept { _mm_store_pd (p, v); }
    static Double add (Double a, Double b) noexcept { return _mm_add_pd (a, b); }
    static Double sub (Double a, Double b) noexcept { return _mm_sub_pd (a, b); }
    static Double mul (Double a, Double b) noexcept { return _mm_mul_pd (a, b); }
    static Double div (Double a, Double b) noexcept { return _mm_div_pd (a, b); }

    static Float toFloats (const Double* v) noexcept
    {
        return _mm_movelh_ps (_mm_cvtpd_ps (v[0]), _mm_cvtpd_ps (v[1]));
    }
    /** b ^ (mask & (a ^ b)): the same bits as (mask & a) | (~mask & b), one operation fewer in a loop
        where a and b do not change (a ^ b is taken once). */
    static Float select (Float mask, Float a, Float b) noexcept
    {
        return _mm_xor_ps (b, _mm_and_ps (mask, _mm_xor_ps (a, b)));
    }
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
