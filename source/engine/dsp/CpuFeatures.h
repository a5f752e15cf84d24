#pragma once

#include <cstdint>

// True when this file is compiled for x86-64 itself (ARM64EC defines _M_X64 but runs Arm code):
// the x86 parts of the engine are compiled only then, whatever the build system decided.
#if (defined(__x86_64__) || defined(_M_X64)) && ! defined(_M_ARM64EC)
#define GOUGE_TARGET_X86_64 1
#else
#define GOUGE_TARGET_X86_64 0
#endif

namespace gouge::cpu
{
/** What CPUID and XGETBV report, as raw register values. */
struct CpuidReport
{
    std::uint32_t maxLeaf = 0;  // leaf 0, EAX: the highest basic leaf
    std::uint32_t leaf1Ecx = 0; // leaf 1, ECX: AVX (bit 28), OSXSAVE (bit 27)
    std::uint32_t leaf1Edx = 0; // leaf 1, EDX: SSE2 (bit 26)
    std::uint32_t leaf7Ebx = 0; // leaf 7, sub-leaf 0, EBX: AVX2 (5), AVX-512 F (16), DQ (17), CD (28), BW (30), VL (31)
    std::uint64_t xcr0 = 0;     // XGETBV(0): the register states the OS saves; 0 without OSXSAVE
};

/** The instruction sets the engine may use on a CPU. */
struct Features
{
    bool sse2 = false;
    bool avx = false; // AVX with the YMM state enabled by the OS
    bool avx512 =
        false; // AVX-512 F, CD, BW, DQ and VL (what /arch:AVX512 assumes) with the opmask and ZMM states enabled
};

/** Decides from raw values alone, so that a CPU reporting features its OS has not enabled gets the path it can run. */
Features decideFeatures (const CpuidReport& report) noexcept;

/** Reads this CPU (all zeros where the CPU is not x86-64 or the compiler is not known). */
CpuidReport readCpuid() noexcept;

/** This CPU's features: decideFeatures (readCpuid()). */
Features detectFeatures() noexcept;
} // namespace gouge::cpu
