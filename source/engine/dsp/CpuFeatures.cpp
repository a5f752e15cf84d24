// The CPU check for every compiler: MSVC and clang-cl take <intrin.h>, GCC and Clang <cpuid.h>.
#include "engine/dsp/CpuFeatures.h"

#if GOUGE_TARGET_X86_64
#if defined(_MSC_VER)
#include <intrin.h>
#define GOUGE_CPUID_MSVC 1
#elif defined(__GNUC__)
#include <cpuid.h>
#define GOUGE_CPUID_GNU 1
#endif
#endif

namespace gouge::cpu
{
namespace
{
constexpr bool hasBit (std::uint64_t value, int bit) noexcept { return ((value >> bit) & 1u) != 0; }

constexpr std::uint64_t xmmAndYmmState = 0x06;               // XCR0 bits 1 (SSE) and 2 (AVX)
constexpr std::uint64_t avx512State = xmmAndYmmState | 0xe0; // and bits 5, 6, 7 (opmask, ZMM 0-15 upper, ZMM 16-31)

#if GOUGE_CPUID_MSVC || GOUGE_CPUID_GNU
struct Registers
{
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

Registers cpuid (std::uint32_t leaf, std::uint32_t subLeaf) noexcept
{
    Registers r;
#if GOUGE_CPUID_MSVC
    int values[4]{};
    __cpuidex (values, static_cast<int> (leaf), static_cast<int> (subLeaf));
    r = {static_cast<std::uint32_t> (values[0]), static_cast<std::uint32_t> (values[1]),
         static_cast<std::uint32_t> (values[2]), static_cast<std::uint32_t> (values[3])};
#else
    __cpuid_count (leaf, subLeaf, r.eax, r.ebx, r.ecx, r.edx);
#endif
    return r;
}

/** XGETBV(0); only valid when OSXSAVE is set (the instruction faults otherwise). */
std::uint64_t readXcr0() noexcept
{
#if GOUGE_CPUID_MSVC
    return _xgetbv (0);
#else
    // Inline assembly: GCC's _xgetbv needs the whole file built with -mxsave.
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<std::uint64_t> (high) << 32) | low;
#endif
}
#endif
} // namespace

Features decideFeatures (const CpuidReport& report) noexcept
{
    Features features;
    if (report.maxLeaf < 1)
        return features;

    features.sse2 = hasBit (report.leaf1Edx, 26);

    const bool osSavesYmm = hasBit (report.leaf1Ecx, 27) && (report.xcr0 & xmmAndYmmState) == xmmAndYmmState;
    features.avx = features.sse2 && hasBit (report.leaf1Ecx, 28) && osSavesYmm;

    const bool osSavesZmm = (report.xcr0 & avx512State) == avx512State;
    const std::uint32_t ebx = report.maxLeaf >= 7 ? report.leaf7Ebx : 0;
    const bool avx512Instructions = hasBit (ebx, 5) && hasBit (ebx, 16) && hasBit (ebx, 17) && hasBit (ebx, 28) &&
                                    hasBit (ebx, 30) && hasBit (ebx, 31);
    features.avx512 = features.avx && osSavesZmm && avx512Instructions;
    return features;
}

CpuidReport readCpuid() noexcept
{
    CpuidReport report;
#if GOUGE_CPUID_MSVC || GOUGE_CPUID_GNU
    report.maxLeaf = cpuid (0, 0).eax;
    if (report.maxLeaf >= 1)
    {
        const auto leaf1 = cpuid (1, 0);
        report.leaf1Ecx = leaf1.ecx;
        report.leaf1Edx = leaf1.edx;
        if (hasBit (report.leaf1Ecx, 27))
            report.xcr0 = readXcr0();
    }
    if (report.maxLeaf >= 7)
        report.leaf7Ebx = cpuid (7, 0).ebx;
#endif
    return report;
}

Features detectFeatures() noexcept { return decideFeatures (readCpuid()); }
} // namespace gouge::cpu
