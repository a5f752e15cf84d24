#pragma once

// Only until tools/render names the DSP room in its includes ("engine/dsp/BandGrid.h"); then this
// forwarding header goes.
#include "engine/dsp/BandGrid.h"
