#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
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

/** The shortest text that the classic locale's reader (strtod, a stream) reads back as exactly
    this finite value: "150", "4.99999999", "1e+300". What the command line hands on once
    parsePlainDecimal has read the typed text, so every later reader sees the same value. */
std::string roundTripText (double value);
} // namespace gouge::render
