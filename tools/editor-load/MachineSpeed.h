#pragma once

#include <chrono>
#include <cstdint>

namespace gouge::editorload
{
/** How fast this machine runs one thread now, in dependent integer additions per nanosecond: about
    its clock in GHz. A virtual machine's speed can swing by half from one minute to the next, so the
    CPU shares measured are printed with the speed they were measured at. */
inline double dependentAdditionsPerNanosecond()
{
    constexpr std::int64_t rounds = 20'000'000;
    constexpr int additionsPerRound = 8;
    std::uint64_t value = 0;

    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t round = 0; round < rounds; ++round)
    {
        // Each addition waits for the one before; the empty statement keeps the compiler from folding them.
        for (int addition = 0; addition < additionsPerRound; ++addition)
        {
            value += 1;
            __asm__ volatile("" : "+r"(value));
        }
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;

    return value > 0 ? static_cast<double> (rounds * additionsPerRound) / elapsed.count() : 0.0;
}
} // namespace gouge::editorload
