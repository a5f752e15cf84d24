#pragma once

// The floating-point control the processor runs the engine under (JUCE's ScopedNoDenormals), for
// the engine tests, which do not link JUCE: denormal inputs and results read and written as zero.

#include <cstdint>

#if (defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)) && ! defined(_M_ARM64EC)
#include <xmmintrin.h>
#define GOUGE_TEST_FP_CONTROL_MXCSR 1
#elif defined(_MSC_VER) && (defined(_M_ARM64) || defined(_M_ARM64EC))
#include <float.h>
#define GOUGE_TEST_FP_CONTROL_MSVC_ARM64 1
#elif defined(__aarch64__) && defined(__GNUC__)
#define GOUGE_TEST_FP_CONTROL_FPCR 1
#endif

namespace gougetest
{
/** Sets flush-to-zero for its lifetime when enabled, and restores the previous setting.
    x86: MXCSR FTZ (bit 15) and DAZ (bit 6). AArch64: FPCR FZ (bit 24), which flushes both inputs and
    results; under MSVC through the C runtime's _control87, as JUCE does. Elsewhere nothing is
    changed: the tests that ask for it then compare both engines without flushing, which still
    checks the bits, only not the processor's setting. */
class ScopedFlushDenormals
{
public:
    explicit ScopedFlushDenormals (bool enable) noexcept
        : saved (read())
    {
        if (enable)
            write (saved | flushBits);
    }

    ~ScopedFlushDenormals() { write (saved); }

    /** False where this platform's control is not known and nothing is flushed. */
    static constexpr bool isAvailable() noexcept { return flushBits != 0; }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
#if GOUGE_TEST_FP_CONTROL_MXCSR
    static constexpr std::uint64_t flushBits = 0x8040;
    static std::uint64_t read() noexcept { return _mm_getcsr(); }
    static void write (std::uint64_t value) noexcept { _mm_setcsr (static_cast<unsigned int> (value)); }
#elif GOUGE_TEST_FP_CONTROL_MSVC_ARM64
    static constexpr std::uint64_t flushBits = _DN_FLUSH;
    static std::uint64_t read() noexcept { return _control87 (0, 0) & _MCW_DN; }
    static void write (std::uint64_t value) noexcept { _control87 (static_cast<unsigned int> (value), _MCW_DN); }
#elif GOUGE_TEST_FP_CONTROL_FPCR
    static constexpr std::uint64_t flushBits = std::uint64_t{1} << 24;
    static std::uint64_t read() noexcept
    {
        std::uint64_t fpcr;
        __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
        return fpcr;
    }
    static void write (std::uint64_t value) noexcept { __asm__ volatile("msr fpcr, %0" : : "r"(value)); }
#else
    static constexpr std::uint64_t flushBits = 0;
    static std::uint64_t read() noexcept { return 0; }
    static void write (std::uint64_t) noexcept {}
#endif

    std::uint64_t saved;
};
} // namespace gougetest
