#pragma once

#include "report/CutColumns.h"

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

    /** columns: one per pixel column of the map (mapArea().getWidth());
        scaleTopDb: the cut at the top of the colour scale (the largest the settings allow). */
    CutMapPainter (const CutColumns& columns, float scaleTopDb, juce::String title);

    juce::Image paint() const;

    /** The colour of a cut on the scale (0 dB darkest). */
    juce::Colour colourForCut (float cutDb) const;

    /** Where the map, the scale and the sidechain strip sit in the picture. */
    static juce::Rectangle<int> mapArea();
    static juce::Rectangle<int> scaleArea();
    static juce::Rectangle<int> sidechainArea();

    /** An empty set of columns for a render of numFrames blocks, to fill as it goes. */
    static CutColumns makeColumns (std::int64_t numFrames, double frameSeconds);

private:
    void paintTitle (juce::Graphics& g) const;
    void paintCells (juce::Graphics& g) const;
    void paintBandLabels (juce::Graphics& g) const;
    void paintTimeAxis (juce::Graphics& g) const;
    void paintScale (juce::Graphics& g) const;
    void paintSidechain (juce::Graphics& g) const;

    juce::Font labelFont (float height) const;

    const CutColumns& columns;
    float scaleTopDb;
    juce::String title;
    // The editor's embedded Chakra Petch, not the system's default sans-serif: the same picture on
    // every system (a bare Wine prefix has no default face, and the text would be blank).
    juce::Typeface::Ptr labelTypeface;
};
} // namespace gouge::render
