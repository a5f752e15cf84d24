/*
 * Accumulates per-band totals as blocks arrive, from which means and shares can be taken at any
 * point and written as CSV.
 */
#include "report/CutStatistics.h"

#include "base/NumberText.h"

namespace gouge::render
{
void CutStatistics::add (const CutFrame& frame, std::int64_t startSample, int numSamples)
{
    for (size_t band = 0; band < bands.size(); ++band)
    {
        const float cut = frame.cutDb[band];
        auto& b = bands[band];
        // Weighting by length keeps a short block from counting as much as a full one: 512 samples
        // at 6 dB and 256 at 0 dB average 4 dB, not 3.
        b.weightedSum += (double)cut * numSamples;
        b.largest = juce::jmax (b.largest, cut);
        if (cut > clearCutDb)
            b.samplesOverClearCut += numSamples;

        // Strictly greater, so the earliest of equal cuts keeps its place. Starting from -1 lets
        // even a block with no cut register.
        if (cut > deepestCut)
        {
            deepestCut = cut;
            deepestStart = startSample;
        }
    }

    totalSamples += numSamples;
}

float CutStatistics::meanCutDb (int band) const
{
    return totalSamples > 0 ? (float)(bands[(size_t)band].weightedSum / (double)totalSamples) : 0.0f;
}

float CutStatistics::shareOverClearCut (int band) const
{
    return totalSamples > 0 ? (float)((double)bands[(size_t)band].samplesOverClearCut / (double)totalSamples) : 0.0f;
}

juce::String CutStatistics::toCsv() const
{
    juce::String text ("band,centre_hz,mean_cut_db,largest_cut_db,share_over_1db\n");
    // Rows number the bands from 1, while the accessors count from 0.
    for (int band = 0; band < gouge::numBands; ++band)
        text << (band + 1) << "," << formatNumber (gouge::bandCentreHz (band), 1) << ","
             << formatNumber (meanCutDb (band)) << "," << formatNumber (largestCutDb (band)) << ","
             << formatNumber (shareOverClearCut (band), 4) << "\n";

    return text;
}
} // namespace gouge::render
