#pragma once

#include "run/CutHistory.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace gouge::render
{
/** What each band did over a whole render, gathered block by block: the mean and the largest
    cut and the share of the time it cut more than 1 dB; and when the largest cut of all came. */
class CutStatistics
{
public:
    static constexpr float clearCutDb = 1.0f; // a cut beyond this counts in the share

    /** The cuts the processor published after a block of numSamples starting at startSample. */
    void add (const CutFrame& frame, std::int64_t startSample, int numSamples);

    float meanCutDb (int band) const;
    float largestCutDb (int band) const { return bands[(size_t)band].largest; }
    float shareOverClearCut (int band) const;

    /** The first sample of the first block that holds the largest cut of any band. */
    std::int64_t largestCutStart() const noexcept { return deepestStart; }

    /** One row per band as CSV: band, centre_hz, mean_cut_db, largest_cut_db, share_over_1db. */
    juce::String toCsv() const;

private:
    struct Band
    {
        double weightedSum = 0.0; // cut times samples
        std::int64_t samplesOverClearCut = 0;
        float largest = 0.0f;
    };

    std::array<Band, gouge::numBands> bands{};
    std::int64_t totalSamples = 0;
    float deepestCut = -1.0f;
    std::int64_t deepestStart = 0;
};
} // namespace gouge::render
