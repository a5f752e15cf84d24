#pragma once

#include "engine/dsp/BandGrid.h"

#include <juce_core/juce_core.h>

/** The texts that the spectrum display builds while painting, kept apart so that they can be checked directly. */
namespace SpectrumDisplayText
{
/** A number with one decimal, as juce::String (value, 1) writes it ("-3.5", "12.0"). */
juce::String formatOneDecimal (float value);

/** The two ways the display writes a frequency: a reading ("25 Hz", "922 Hz", "1.1 kHz", "18.0 kHz"),
    and the short mark under its frequency scale ("50", "500", "1k", "10k"). */
enum class FrequencyForm
{
    reading,
    scaleMark
};

/** A frequency as the display, its tags and the renderer's cut map write it. */
juce::String formatFrequency (float hz, FrequencyForm form = FrequencyForm::reading);

/** Index of the band with the largest cut; ties keep the lower band. */
int largestCutBand (const float (&bandCutDb)[gouge::numBands]);

/** The headline without hover: the largest cut and its frequency, or "SIN RECORTE" when no cut exceeds 0.05 dB. */
juce::String largestCutHeadline (const float (&bandCutDb)[gouge::numBands]);

/** The headline while the pointer is over a band: its frequency, its cut and its sidechain level floored at -60 dB. */
juce::String hoverReadout (int band, float cutDb, float levelDb);

/** What a screen reader says for the display, in English like the controls' titles: the band under the
    cursor when there is one ("Spectrum: 1.1 kHz, cut 6.3 dB, sidechain -12.0 dB"), else "Spectrum: no
    sidechain", "Spectrum: no cut" or "Spectrum: largest cut 6.3 dB at 1.1 kHz", as the headline decides. */
juce::String spokenSummary (const float (&bandCutDb)[gouge::numBands], const float (&bandLevelDb)[gouge::numBands],
                            bool sidechainActive, int cursorBand);
} // namespace SpectrumDisplayText
