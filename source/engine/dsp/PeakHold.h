#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>

namespace gouge
{
/** A level in dB that the audio thread raises once per block and a reader takes, shared without a lock.

    The held level is the largest block peak since the reader last took it, so a reader that looks
    every 33 ms sees a transient however short the blocks are. After a take the next block starts a
    new hold; until that block arrives, the level taken stays held. A hold that nobody takes gives way
    to newer blocks once it is holdSamples long, so a reader that only loads sees the recent peak, not
    the loudest moment since the start. */
class PeakHold
{
public:
    static constexpr float floorDb = -100.0f;

    /** The held level (any thread). */
    float load() const noexcept { return levelOf (state.load()); }

    /** The held level (the reader's thread); the next block starts a new hold. */
    float take() noexcept { return levelOf (state.fetch_or (takenBit)); }

    /** How long, in samples, a hold lasts without a take (audio thread, before processing). */
    void setHoldLength (int numSamples) noexcept { holdSamples = numSamples; }

    /** One block's peak in dB (audio thread). */
    void raise (float blockPeakDb, int numSamples) noexcept
    {
        const bool expired = samplesHeld >= holdSamples;
        auto current = state.load();
        bool startsAnew = false;
        do
        {
            startsAnew = expired || (current & takenBit) != 0;
        } while (! state.compare_exchange_weak (
            current, bitsOf (startsAnew ? blockPeakDb : std::max (levelOf (current), blockPeakDb))));

        samplesHeld = startsAnew ? numSamples : samplesHeld + numSamples;
    }

private:
    static constexpr std::uint64_t takenBit = std::uint64_t{1} << 32;

    static std::uint64_t bitsOf (float levelDb) noexcept { return std::bit_cast<std::uint32_t> (levelDb); }
    static float levelOf (std::uint64_t bits) noexcept { return std::bit_cast<float> ((std::uint32_t)bits); }

    // The level's bits and, above them, whether it has been taken: one word, so that a take and a
    // block's raise never miss each other.
    std::atomic<std::uint64_t> state{bitsOf (floorDb)};
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);

    // The audio thread's own: how long the current hold has lasted, and how long it may.
    int samplesHeld = 0;
    int holdSamples = 22050;
};
} // namespace gouge
