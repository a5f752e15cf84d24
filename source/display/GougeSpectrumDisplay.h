#pragma once

#include "engine/BandGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The live view of the 32 bands: cuts hanging from the top, sidechain levels rising from the bottom.
    A passive view: the owner writes the public fields and calls repaint(); only the mouse handlers
    change the hovered band. */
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
    int hoverBand = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GougeSpectrumDisplay)
};
