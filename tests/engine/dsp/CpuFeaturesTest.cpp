#include "engine/dsp/CpuFeatures.h"
#include "engine/dsp/BandEngine.h"

#include <gtest/gtest.h>

#include <cstdio>

using gouge::cpu::CpuidReport;
using gouge::cpu::decideFeatures;

namespace
{
constexpr std::uint32_t sse2Bit = 1u << 26;                       // leaf 1 EDX
constexpr std::uint32_t osxsaveBit = 1u << 27, avxBit = 1u << 28; // leaf 1 ECX
constexpr std::uint32_t avx512Bits = (1u << 5) | (1u << 16) | (1u << 17) | (1u << 28) | (1u << 30) | (1u << 31);
constexpr std::uint64_t ymmState = 0x07, zmmState = 0xe7; // XCR0

struct CpuCase
{
    const char* name;
    CpuidReport report;
    bool sse2, avx, avx512;
};

const CpuCase cpuCases[] = {
    {"nothing reported", {}, false, false, false},
    {"SSE2 only", {1, 0, sse2Bit, 0, 0}, true, false, false},
    {"AVX, OS saves YMM", {13, osxsaveBit | avxBit, sse2Bit, 0, ymmState}, true, true, false},
    {"AVX without OSXSAVE", {13, avxBit, sse2Bit, 0, ymmState}, true, false, false},
    {"AVX, OS saves only XMM", {13, osxsaveBit | avxBit, sse2Bit, 0, 0x03}, true, false, false},
    {"AVX-512, OS saves everything", {13, osxsaveBit | avxBit, sse2Bit, avx512Bits, zmmState}, true, true, true},
    // A CPU (or a hypervisor) that reports AVX-512 while the OS has not enabled its states.
    {"AVX-512 reported, OS saves only YMM",
     {13, osxsaveBit | avxBit, sse2Bit, avx512Bits, ymmState},
     true,
     true,
     false},
    {"AVX-512 reported, opmask state off",
     {13, osxsaveBit | avxBit, sse2Bit, avx512Bits, zmmState & ~0x20u},
     true,
     true,
     false},
    {"AVX-512 reported, upper ZMM state off",
     {13, osxsaveBit | avxBit, sse2Bit, avx512Bits, zmmState & ~0x40u},
     true,
     true,
     false},
    {"AVX-512 reported, no OSXSAVE at all", {13, avxBit, sse2Bit, avx512Bits, 0}, true, false, false},
    {"AVX-512 reported with AVX off", {13, osxsaveBit, sse2Bit, avx512Bits, zmmState}, true, false, false},
    {"AVX-512 F without VL, DQ and BW",
     {13, osxsaveBit | avxBit, sse2Bit, (1u << 5) | (1u << 16) | (1u << 28), zmmState},
     true,
     true,
     false},
    {"leaf 7 beyond the highest leaf", {6, osxsaveBit | avxBit, sse2Bit, avx512Bits, zmmState}, true, true, false},
};
} // namespace

TEST (CpuFeatures, DecisionFollowsTheCpuAndTheStatesTheOsSaves)
{
    for (const auto& c : cpuCases)
    {
        SCOPED_TRACE (c.name);
        const auto features = decideFeatures (c.report);
        EXPECT_EQ (features.sse2, c.sse2);
        EXPECT_EQ (features.avx, c.avx);
        EXPECT_EQ (features.avx512, c.avx512);
    }
}

TEST (CpuFeatures, ThisCpuAndTheChosenPath)
{
    const auto report = gouge::cpu::readCpuid();
    const auto features = decideFeatures (report);
    std::printf ("CPUID: max leaf %u, leaf 1 ECX 0x%08x EDX 0x%08x, leaf 7 EBX 0x%08x; XCR0 0x%llx\n", report.maxLeaf,
                 report.leaf1Ecx, report.leaf1Edx, report.leaf7Ebx, (unsigned long long)report.xcr0);
    std::printf ("Features: sse2 %d, avx %d, avx512 %d; the engine runs the %s path\n", features.sse2, features.avx,
                 features.avx512, gouge::simdPathName (gouge::BandEngine::fastestSupportedPath()));

#if GOUGE_TARGET_X86_64
    EXPECT_TRUE (features.sse2) << "SSE2 is the x86-64 baseline";
#endif
    // The engine's choice is the widest path the decision allows.
    const auto expected = features.avx512 ? gouge::SimdPath::avx512
                          : features.avx  ? gouge::SimdPath::avx
                          : features.sse2 ? gouge::SimdPath::sse2
                                          : gouge::SimdPath::portable;
    EXPECT_EQ (gouge::BandEngine::fastestSupportedPath(), expected);
}
