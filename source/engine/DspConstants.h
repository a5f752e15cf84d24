#pragma once

// Only until tools/render names the DSP room in its includes ("engine/dsp/DspConstants.h"); then this
// forwarding header goes.
#include "engine/dsp/DspConstants.h"
