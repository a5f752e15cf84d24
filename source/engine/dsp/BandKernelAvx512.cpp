// Compiled with AVX-512 (F, CD, BW, DQ, VL) enabled for this one file; called only after a run-time check
// of the CPU and of the register states the OS saves.
#include "engine/dsp/BandKernel.h"
#include "engine/dsp/CpuFeatures.h"

#if GOUGE_AVX512_KERNEL && GOUGE_TARGET_X86_64

#include "engine/dsp/BandKernelX86Ops.h"

namespace gouge::kernel
{
namespace
{
/** Eight bands per register in the analysis; the cascade runs four lanes per register, as with AVX. */
struct Avx512 : AvxQuadOps
{
    static constexpr int lanes = 8;
    static constexpr int floatLanes = 8;
    static constexpr AnalysisOrder analysisOrder = AnalysisOrder::sampleBySample;
    using Double = __m512d;
    using Float = __m256;

    static Double splat (double x) noexcept { return _mm512_set1_pd (x); }
    static Double load (const double* p) noexcept { return _mm512_load_pd (p); }
    static void store (double* p, Double v) noexcept { _mm512_store_pd (p, v); }
    static Double add (Double a, Double b) noexcept { return _mm512_add_pd (a, b); }
    static Double sub (Double a, Double b) noexcept { return _mm512_sub_pd (a, b); }
    static Double mul (Double a, Double b) noexcept { return _mm512_mul_pd (a, b); }
    static Double div (Double a, Double b) noexcept { return _mm512_div_pd (a, b); }

    static Float toFloats (const Double* v) noexcept { return _mm512_cvtpd_ps (v[0]); }
    static Float absFloat (Float v) noexcept
    {
        return _mm256_and_ps (v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    }
    static Float splatFloat (float x) noexcept { return _mm256_set1_ps (x); }
    static Float loadFloats (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static void storeFloats (float* p, Float v) noexcept { _mm256_storeu_ps (p, v); }
    static Float greater (Float a, Float b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    static Float select (Float mask, Float a, Float b) noexcept { return _mm256_blendv_ps (b, a, mask); }
    static Float addFloat (Float a, Float b) noexcept { return _mm256_add_ps (a, b); }
    static Float subFloat (Float a, Float b) noexcept { return _mm256_sub_ps (a, b); }
    static Float mulFloat (Float a, Float b) noexcept { return _mm256_mul_ps (a, b); }
};
} // namespace

const KernelFunctions* avx512Functions() noexcept { return &Kernel<Avx512>::functions; }
} // namespace gouge::kernel

#else

namespace gouge::kernel
{
const KernelFunctions* avx512Functions() noexcept { return nullptr; }
} // namespace gouge::kernel

#endif
