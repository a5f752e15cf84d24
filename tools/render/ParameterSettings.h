#pragma once

#include "NumberText.h"
#include "RenderOptions.h"

class VornikGougeProcessor;

namespace gouge::render
{
/** Sets the processor's parameters from the command line; a value outside a parameter's
    range is refused (never clamped) and the returned one-line error names the allowed range. */
juce::String applyParameterSettings (VornikGougeProcessor& processor, const RenderOptions& options);
} // namespace gouge::render
