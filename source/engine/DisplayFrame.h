#pragma once

#include "engine/dsp/BandGrid.h"
#include "engine/dsp/PeakHold.h"

#include <array>
#include <cstdint>

namespace gouge
{
/** What the editor shows at one refresh: the processor's snapshot of atomics, read once. The
    editor's timer takes one every 33 ms; an offline render takes one every 33 ms of audio, keeps
    the last ones and lets an editor show them afterwards, without a timer or a second render. */
struct DisplayFrame
{
    std::array<float, numBands> bandLevelDb{};
    std::array<float, numBands> bandCutDb{};
    bool sidechainActive = false;
    float outputPeakDb = PeakHold::floorDb; // the loudest output block since the frame before
    std::int64_t samplePosition = 0;        // where in the audio the frame was taken (0 in a host)
};

/** Something that shows display frames: the editor. */
class DisplayFrameView
{
public:
    virtual ~DisplayFrameView() = default;

    /** Shows the frame, repainting only what it changes. */
    virtual void showFrame (const DisplayFrame& frame) = 0;
};
} // namespace gouge
