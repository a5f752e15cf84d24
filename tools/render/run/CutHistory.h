#pragma once

#include "engine/dsp/BandGrid.h"

#include <array>
#include <vector>

namespace gouge::render
{
/** What the processor published after one block, and the sidechain's loudness in it. */
struct CutFrame
{
    std::array<float, gouge::numBands> cutDb{};
    float sidechainPeakDb = -100.0f;
};

/** The processor's published cuts over a whole render, one frame per block. */
struct CutHistory
{
    double frameSeconds = 0.0;
    std::vector<CutFrame> frames;

    double durationSeconds() const { return frameSeconds * (double)frames.size(); }
};
} // namespace gouge::render
