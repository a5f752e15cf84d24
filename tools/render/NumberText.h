#pragma once

#include <juce_core/juce_core.h>

namespace gouge::render
{
/** A number in short form with at most maxDecimals decimals and no trailing zeros:
    60, 0.1, -24, 12.5 (never "-0"). */
juce::String formatNumber (double value, int maxDecimals = 3);
} // namespace gouge::render
