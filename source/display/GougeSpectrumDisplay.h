#pragma once

#include "engine/dsp/BandGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The live view of the 32 bands: cuts hanging from the top, sidechain levels rising from the bottom.
    A passive view: the owner writes the public fields and calls repaint(), or hands new values to
    show(), which repaints only what they change; only the mouse handlers change the hovered band. */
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

    float bandLevelDb[gouge::numBands]{}; // sidechain level per band, dBFS
    float bandCutDb[gouge::numBands]{};   // cut per band, dB, positive means attenuation
    float lowFreqHz = 20.0f;
    float highFreqHz = 20000.0f;
    bool sidechainActive = false;
    juce::Font labelFont{juce::FontOptions (12.0f)}; // scales, labels and tags; the owner sets it once

private:
    /** Text laid out as Graphics::drawText lays it out, drawn later at the same place. */
    struct PlacedText
    {
        juce::GlyphArrangement glyphs;
        juce::Point<float> origin;
        juce::Rectangle<int> bounds; // every pixel the glyphs can touch, drawn or not as the clip allows
    };

    /** A label on a dark pill: the pill's rectangle and its centred text. */
    struct Tag
    {
        juce::Rectangle<float> pill;
        PlacedText text;
    };

    /** The labels that change only with the size or the font, laid out once for both. */
    struct StaticLabels
    {
        int width = -1, height = -1;
        juce::Font font{juce::FontOptions{}};
        std::vector<PlacedText> cutScale;  // drawn in the accent colour
        std::vector<PlacedText> dimLabels; // sidechain scale and frequencies, in the dim text colour
        Tag cutTag, sidechainTag;
    };

    /** A headline tag laid out for its text, font and box. */
    struct HeadlineLayout
    {
        juce::String text;
        juce::Font font{juce::FontOptions{}};
        juce::Rectangle<float> box;
        Tag tag;
    };

    /** The headlines laid out lately: a refresh compares the shown one with the next, and the paint
        that follows draws the next, so each text is laid out once; and as the cuts rise and fall
        through the same values, most headlines come back while they are still held. The one used
        longest ago makes room for a new one. A loop that cycles through more texts than are held
        would lay out every one again (the demo's kick pattern shows some 150 headlines in its first
        20 seconds), so there is room for many: a layout is a line of glyphs, about a kilobyte. */
    struct HeadlineLayouts
    {
        static constexpr size_t capacity = 512;
        std::vector<HeadlineLayout> slots;
        std::vector<juce::uint64> lastUse; // per slot, the count of lookups when it was last used
        juce::uint64 lookups = 0;
    };

    static juce::Rectangle<float> headlineBox (const PlotGeometry& geometry) noexcept;
    static juce::Rectangle<int> headlineRow (const PlotGeometry& geometry) noexcept;
    static void layOutTag (Tag& tag, const juce::Font& font, const juce::String& text, juce::Rectangle<float> box,
                           bool anchorRight);
    static void drawPlacedText (juce::Graphics& g, const PlacedText& text);
    static void layOutText (PlacedText& placed, const juce::Font& font, const juce::String& text,
                            juce::Rectangle<float> area, juce::Justification justification);
    static void placeLine (PlacedText& placed, juce::Rectangle<float> area, juce::Justification justification);
    juce::String headlineText (const float (&cutDb)[gouge::numBands], const float (&levelDb)[gouge::numBands]) const;
    void fillBackground (juce::Graphics& g) const;
    static void drawTag (juce::Graphics& g, const Tag& tag, juce::Colour textColour);
    static juce::Rectangle<int> tagBounds (const Tag& tag) noexcept;
    static juce::Rectangle<int> glyphBounds (const PlacedText& text, int glyph);
    static juce::Rectangle<int> areaChangedBetween (const Tag& shown, const Tag& next);
    juce::Font headlineFont() const;

    const StaticLabels& staticLabelsForCurrentSize();
    const Tag& headlineTagFor (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box) const;

    int hoverBand = -1;
    StaticLabels staticLabels;
    mutable HeadlineLayouts headlines; // a cache of layouts: what is shown does not depend on it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GougeSpectrumDisplay)
};
