#pragma once

#include "RenderOptions.h"

class VornikGougeProcessor;

namespace gouge::render
{
/** A number in short form: 60, 0.1, -24, 12.5 (no trailing zeros). */
juce::String formatNumber (double value);

/** Sets the processor's parameters from the command line; a value outside a parameter's
    range is refused (never clamped) and the returned one-line error names the allowed range. */
juce::String applyParameterSettings (VornikGougeProcessor& processor, const RenderOptions& options);
} // namespace gouge::render
