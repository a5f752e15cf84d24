#pragma once

#include "display/SpectrumTags.h"
#include "engine/dsp/BandGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The live view of the 32 bands: cuts hanging from the top, sidechain levels rising from the bottom.
    A passive view: the owner hands new values to show(), which repaints only what they change; only
    the mouse handlers change the hovered band. */
class GougeSpectrumDisplay final : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** The plot area and the values derived from it, in the component's own float pixels. */
    struct PlotGeometry
    {
        juce::Rectangle<float> plot;
        float half = 0.0f;      // height of each half (cuts above, sidechain below)
        float bandWidth = 0.0f; // plot width / 32

        float centreY() const noexcept { return plot.getY() + half; }
    };

    /** Everything one refresh hands to the display. */
    struct Values
    {
        float bandLevelDb[gouge::numBands]{};
        float bandCutDb[gouge::numBands]{};
        float lowFreqHz = 20.0f;
        float highFreqHz = 20000.0f;
        bool sidechainActive = false;
    };

    GougeSpectrumDisplay();
    ~GougeSpectrumDisplay() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Takes the values to show and repaints only the areas they change. */
    void show (const Values& next);

    /** Where the pixels can differ between what the display shows now and what it would show with
        `next`: per band, the rows around the old and the new top of each bar, and the old and the new
        headline pills when its text changes; the whole display when the shaded range or the sidechain
        state changes. The live values move a few pixels a tick, so this is a small part of the display. */
    juce::RectangleList<int> areasChangedBy (const Values& next) const;

    /** The plot rectangle for a component of the given size, shared by painting and hover tracking. */
    static PlotGeometry plotGeometryFor (float width, float height) noexcept;

    /** Whether a band's centre lies inside [lowHz, highHz], both limits inclusive. */
    static bool isBandInRange (int band, float lowHz, float highHz) noexcept;

    /** The band under the mouse pointer, -1 when none. */
    int getHoverBand() const noexcept { return hoverBand; }

    /** The values shown now (all zero, no sidechain and the full range until the first show()). */
    const Values& getValues() const noexcept { return shown; }

    juce::Font labelFont{juce::FontOptions (12.0f)}; // scales, labels and tags; the owner sets it once

private:
    using PlacedText = SpectrumTags::PlacedText;
    using Tag = SpectrumTags::Tag;

    /** The labels that change only with the size or the font, laid out once for both. */
    struct StaticLabels
    {
        int width = -1, height = -1;
        juce::Font font{juce::FontOptions{}};
        std::vector<PlacedText> cutScale;  // drawn in the accent colour
        std::vector<PlacedText> dimLabels; // sidechain scale and frequencies, in the dim text colour
        Tag cutTag, sidechainTag;
    };

    static juce::Rectangle<float> headlineBox (const PlotGeometry& geometry) noexcept;
    static juce::Rectangle<int> headlineRow (const PlotGeometry& geometry) noexcept;
    juce::String headlineText (const float (&cutDb)[gouge::numBands], const float (&levelDb)[gouge::numBands]) const;
    void fillBackground (juce::Graphics& g) const;
    juce::Font headlineFont() const;

    const StaticLabels& staticLabelsForCurrentSize();

    Values shown;
    int hoverBand = -1;
    StaticLabels staticLabels;
    mutable SpectrumTags::HeadlineCache headlines; // a cache of layouts: what is shown does not depend on it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GougeSpectrumDisplay)
};
