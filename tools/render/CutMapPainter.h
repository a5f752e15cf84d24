#pragma once

#include "CutHistory.h"

#include <juce_graphics/juce_graphics.h>

namespace gouge::render
{
/** Paints the cut map of a render: time across, the 32 bands up (labelled in Hz),
    the colour of each cell its cut in dB against a scale, the sidechain level beneath. */
class CutMapPainter
{
public:
    static constexpr int imageWidth = 1400;
    static constexpr int imageHeight = 720;

    /** scaleTopDb: the cut at the top of the colour scale (the largest the settings allow). */
    CutMapPainter (const CutHistory& history, float scaleTopDb, juce::String title);

    juce::Image paint() const;

    /** The colour of a cut on the scale (0 dB darkest). */
    juce::Colour colourForCut (float cutDb) const;

    /** Where the map, the scale and the sidechain strip sit in the picture. */
    static juce::Rectangle<int> mapArea();
    static juce::Rectangle<int> scaleArea();
    static juce::Rectangle<int> sidechainArea();

private:
    void paintTitle (juce::Graphics& g) const;
    void paintCells (juce::Graphics& g) const;
    void paintBandLabels (juce::Graphics& g) const;
    void paintTimeAxis (juce::Graphics& g) const;
    void paintScale (juce::Graphics& g) const;
    void paintSidechain (juce::Graphics& g) const;

    /** The frames shown in pixel column x of a strip of the given width. */
    juce::Range<int> framesForColumn (int x, int width) const;

    const CutHistory& history;
    float scaleTopDb;
    juce::String title;
};
} // namespace gouge::render
