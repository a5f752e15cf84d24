#pragma once

#include "engine/dsp/BandGrid.h"

#include <juce_core/juce_core.h>

/** The texts that the spectrum display builds while painting, kept apart so that they can be checked directly. */
namespace SpectrumDisplayText
{
/** A number with one decimal, as juce::String (value, 1) writes it ("-3.5", "12.0"). */
juce::String formatOneDecimal (float value);

/** A frequency as the display writes it: "25 Hz", "922 Hz", "1.1 kHz", "18.0 kHz". */
juce::String formatFrequency (float hz);

/** Index of the band with the largest cut; ties keep the lower band. */
int largestCutBand (const float (&bandCutDb)[gouge::numBands]);

/** The headline without hover: the largest cut and its frequency, or "SIN RECORTE" when no cut exceeds 0.05 dB. */
juce::String largestCutHeadline (const float (&bandCutDb)[gouge::numBands]);

/** The headline while the pointer is over a band: its frequency, its cut and its sidechain level floored at -60 dB. */
juce::String hoverReadout (int band, float cutDb, float levelDb);
} // namespace SpectrumDisplayText
