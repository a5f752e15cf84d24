/*
 * Reduces a render's blocks to one CutFrame per pixel column by keeping maxima. Blocks must arrive
 * in render order, since a running count gives each its place.
 */
#include "report/CutColumns.h"

#include <juce_core/juce_core.h>

namespace gouge::render
{
CutColumns::CutColumns (std::int64_t frames, double secondsPerFrame, int numColumns)
    : numFrames (frames)
    , frameSeconds (secondsPerFrame)
    , columns ((size_t)numColumns)
{
}

CutColumns CutColumns::of (const CutHistory& history, int numColumns)
{
    CutColumns result ((std::int64_t)history.frames.size(), history.frameSeconds, numColumns);
    for (const auto& frame : history.frames)
        result.add (frame);

    return result;
}

// Column x covers frames first..end-1; a render shorter than the picture is wide repeats a
// frame over several columns.
std::int64_t CutColumns::firstFrameOf (int x) const noexcept { return (std::int64_t)x * numFrames / getNumColumns(); }

// With 3 frames over 10 columns, columns 0 to 3 show frame 0, 4 to 6 frame 1 and 7 to 9 frame 2;
// first + 1 keeps a column from being empty.
std::int64_t CutColumns::endFrameOf (int x) const noexcept
{
    const auto first = firstFrameOf (x);
    return juce::jmin (juce::jmax ((std::int64_t) (x + 1) * numFrames / getNumColumns(), first + 1), numFrames);
}

void CutColumns::add (const CutFrame& frame)
{
    const auto index = framesAdded++;
    // Columns that ended before this frame are passed for good, so a long render does not rescan
    // them. A frame beyond numFrames finds every column closed and changes nothing.
    while (firstOpenColumn < getNumColumns() && endFrameOf (firstOpenColumn) <= index)
        ++firstOpenColumn;

    for (int x = firstOpenColumn; x < getNumColumns() && firstFrameOf (x) <= index; ++x)
    {
        auto& column = columns[(size_t)x];
        for (size_t band = 0; band < column.cutDb.size(); ++band)
            column.cutDb[band] = juce::jmax (column.cutDb[band], frame.cutDb[band]);

        column.sidechainPeakDb = juce::jmax (column.sidechainPeakDb, frame.sidechainPeakDb);
    }
}
} // namespace gouge::render
