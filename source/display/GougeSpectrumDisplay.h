#pragma once

#include "display/SpectrumTags.h"
#include "engine/dsp/BandGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The live view of the 32 bands: cuts hanging from the top, sidechain levels rising from the bottom.
    A passive view: the owner writes the public fields, then calls repaintChanges() (only what they
    change) or repaint(); only the mouse handlers change the hovered band. */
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

    GougeSpectrumDisplay();
    ~GougeSpectrumDisplay() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** With keyboard focus, Left and Right move a cursor over the bands: the band it is on shows as the
        hovered one does, and a screen reader reads that band. Other keys go on to the host. */
    bool keyPressed (const juce::KeyPress& key) override;
    void focusLost (FocusChangeType cause) override;

    /** What a screen reader reads as the display's title, made when it asks: the headline's meaning in
        English, or the values of the band under the cursor. */
    juce::String getSpokenSummary() const;

    /** Repaints only what the public fields, as the owner has just written them, change in the picture
        last painted. The owner calls it after writing them; a plain repaint() repaints everything. */
    void repaintChanges();

    /** Where the pixels can differ between the picture last painted and one painted from the public
        fields now: per band, the rows around the old and the new top of each bar, and the old and the
        new headline pills when its text changes; the whole display when the shaded range or the
        sidechain state changes. The live values move a few pixels a tick, so this is a small part. */
    juce::RectangleList<int> areasChangedSincePainted() const;

    /** The plot rectangle for a component of the given size, shared by painting and hover tracking. */
    static PlotGeometry plotGeometryFor (float width, float height) noexcept;

    /** Whether a band's centre lies inside [lowHz, highHz], both limits inclusive. */
    static bool isBandInRange (int band, float lowHz, float highHz) noexcept;

    /** The band under the mouse pointer or the keyboard's cursor, -1 when none. */
    int getHoverBand() const noexcept { return hoverBand; }

    // What to show, written by the owner on the message thread before it repaints.
    float bandLevelDb[gouge::numBands]{}; // sidechain level per band, dBFS
    float bandCutDb[gouge::numBands]{};   // cut per band, dB, positive means attenuation
    float lowFreqHz = 20.0f;
    float highFreqHz = 20000.0f;
    bool sidechainActive = false;
    juce::Font labelFont{juce::FontOptions (12.0f)}; // scales, labels and tags; the owner sets it once

protected:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void showBand (int band);

    /** The public fields as the last paint drew them: what the window shows, which a refresh's
        changes are measured against. */
    struct PaintedValues
    {
        float bandLevelDb[gouge::numBands]{};
        float bandCutDb[gouge::numBands]{};
        float lowFreqHz = 20.0f;
        float highFreqHz = 20000.0f;
        bool sidechainActive = false;
    };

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

    PaintedValues painted;
    int hoverBand = -1;
    bool bandChosenByKeyboard = false;
    StaticLabels staticLabels;
    mutable SpectrumTags::HeadlineCache headlines; // a cache of layouts: what is shown does not depend on it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GougeSpectrumDisplay)
};
