// Compiled with AVX enabled for this one file (every compiler on x86-64); called only after a run-time check of the CPU
// and the OS.
#include "engine/dsp/BandKernel.h"
#include "engine/dsp/CpuFeatures.h"

#if GOUGE_AVX_KERNEL && GOUGE_TARGET_X86_64

#include "engine/dsp/BandKernelX86Ops.h"

namespace gouge::kernel
{
namespace
{
/** Four bands per register in the analysis; the cascade keeps left and right in one 128-bit register. */
struct Avx : AvxQuadOps, X86FourFloatOps
{
    static constexpr int lanes = 4;
    static constexpr int floatLanes = 4;
    static constexpr AnalysisOrder analysisOrder = AnalysisOrder::sampleBySample;
    using Double = __m256d;

    static Double splat (double x) noexcept { return _mm256_set1_pd (x); }
    static Double load (const double* p) noexcept { return _mm256_load_pd (p); }
    static void store (double* p, Double v) noexcept { _mm256_store_pd (p, v); }
    static Double add (Double a, Double b) noexcept { return _mm256_add_pd (a, b); }
    static Double sub (Double a, Double b) noexcept { return _mm256_sub_pd (a, b); }
    static Double mul (Double a, Double b) noexcept { return _mm256_mul_pd (a, b); }
    static Double div (Double a, Double b) noexcept { return _mm256_div_pd (a, b); }

    static Float toFloats (const Double* v) noexcept { return _mm256_cvtpd_ps (v[0]); }
    static Float select (Float mask, Float a, Float b) noexcept { return _mm_blendv_ps (b, a, mask); }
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
