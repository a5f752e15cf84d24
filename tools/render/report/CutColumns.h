#pragma once

#include "run/CutHistory.h"

#include <cstdint>
#include <vector>

namespace gouge::render
{
/** A render's cuts at the cut map's own resolution: for each pixel column, the largest cut of
    each band and the loudest sidechain among the blocks it covers, gathered as the render goes.
    Its memory is the picture's width, whatever the render's length. */
class CutColumns
{
public:
    /** numFrames: the blocks the render will have, frameSeconds long each. */
    CutColumns (std::int64_t numFrames, double frameSeconds, int numColumns);

    /** The columns of a history held whole. */
    static CutColumns of (const CutHistory& history, int numColumns);

    /** The next block's cuts. */
    void add (const CutFrame& frame);

    int getNumColumns() const noexcept { return (int)columns.size(); }
    const CutFrame& getColumn (int x) const { return columns[(size_t)x]; }
    bool isEmpty() const noexcept { return framesAdded == 0; }
    double durationSeconds() const noexcept { return frameSeconds * (double)numFrames; }

private:
    std::int64_t firstFrameOf (int x) const noexcept;
    std::int64_t endFrameOf (int x) const noexcept;

    std::int64_t numFrames;
    double frameSeconds;
    std::vector<CutFrame> columns;
    std::int64_t framesAdded = 0;
    int firstOpenColumn = 0; // columns before it hold only earlier frames
};
} // namespace gouge::render
