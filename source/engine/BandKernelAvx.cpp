// Compiled with AVX enabled for this one file (every compiler on x86-64); called only after a run-time check of the CPU
// and the OS.
#include "engine/BandKernel.h"
#include "engine/CpuFeatures.h"

#if GOUGE_AVX_KERNEL && GOUGE_TARGET_X86_64

#include "engine/BandKernelX86Pairs.h"

namespace gouge::kernel
{
namespace
{
/** Four bands per register in the analysis; the cascade keeps left and right in one 128-bit register. */
struct Avx : AvxQuadOps
{
    static constexpr int lanes = 4;
    static constexpr int floatLanes = 4;
    static constexpr AnalysisOrder analysisOrder = AnalysisOrder::interleaved;
    static constexpr bool wavefrontInGroups = true;
    using Double = __m256d;
    using Float = __m128;

    static Double splat (double x) noexcept { return _mm256_set1_pd (x); }
    static Double load (const double* p) noexcept { return _mm256_load_pd (p); }
    static void store (double* p, Double v) noexcept { _mm256_store_pd (p, v); }
    static Double add (Double a, Double b) noexcept { return _mm256_add_pd (a, b); }
    static Double sub (Double a, Double b) noexcept { return _mm256_sub_pd (a, b); }
    static Double mul (Double a, Double b) noexcept { return _mm256_mul_pd (a, b); }
    static Double div (Double a, Double b) noexcept { return _mm256_div_pd (a, b); }

    static Float toFloats (const Double (&v)[1]) noexcept { return _mm256_cvtpd_ps (v[0]); }
    static Float absFloat (Float v) noexcept { return _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))); }
    static Float splatFloat (float x) noexcept { return _mm_set1_ps (x); }
    static Float loadFloats (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void storeFloats (float* p, Float v) noexcept { _mm_storeu_ps (p, v); }
    static Float greater (Float a, Float b) noexcept { return _mm_cmpgt_ps (a, b); }
    static Float select (Float mask, Float a, Float b) noexcept { return _mm_blendv_ps (b, a, mask); }
    static Float addFloat (Float a, Float b) noexcept { return _mm_add_ps (a, b); }
    static Float subFloat (Float a, Float b) noexcept { return _mm_sub_ps (a, b); }
    static Float mulFloat (Float a, Float b) noexcept { return _mm_mul_ps (a, b); }
};
} // namespace

const KernelFunctions* avxFunctions() noexcept { return &Kernel<Avx>::functions; }
} // namespace gouge::kernel

#else

namespace gouge::kernel
{
const KernelFunctions* avxFunctions() noexcept { return nullptr; }
} // namespace gouge::kernel

#endif
