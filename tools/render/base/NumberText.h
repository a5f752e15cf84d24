#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

namespace gouge::render
{
/** A number in short form with at most maxDecimals decimals and no trailing zeros:
    60, 0.1, -24, 12.5 (never "-0"). */
juce::String formatNumber (double value, int maxDecimals = 3);

/** A plain decimal number as typed ("-3", "60.5", "5.", ".5"): digits with at most one point, an
    optional leading "-", nothing else (no "+", exponent, "nan", "inf" or spaces). Read the same in
    every locale, at any length; nothing when the text is not such a number or its value is beyond
    a double's range. */
std::optional<double> parsePlainDecimal (std::string_view text);
} // namespace gouge::render
