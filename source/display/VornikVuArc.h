#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A half-circle scale over -36..+3 dB with a needle and the caption "VU".
    A passive view: the owner writes meterLevelDb and calls repaint(), or hands a new level to
    show(), which repaints only where the needle was and where it goes. */
class VornikVuArc final : public juce::Component
{
public:
    /** Where the arc sits in a component of a given size. */
    struct ArcGeometry
    {
        juce::Point<float> centre;
        float radius = 0.0f;
        juce::Rectangle<float> captionArea; // the bottom strip that carries "VU"
    };

    /** Angle (radians clockwise from 12 o'clock) where the normal zone ends and the hot zone begins: -8.7 dB. */
    static constexpr float zoneBoundaryAngle =
        0.7f * juce::MathConstants<float>::pi - juce::MathConstants<float>::halfPi;

    VornikVuArc();
    ~VornikVuArc() override;

    void paint (juce::Graphics& g) override;

    /** Takes the level to show and repaints the needle's old and new places, if it moves. */
    void show (float levelDb);

    /** Every pixel the needle (its line and the dot at its centre) can touch at a level. */
    juce::Rectangle<int> needleArea (float levelDb) const noexcept;

    /** Needle angle for a level: -pi/2 at -36 dB and below, +pi/2 at +3 dB and above. */
    static float needleAngle (float levelDb) noexcept;

    /** The arc's centre, radius and caption strip for the given bounds. */
    static ArcGeometry arcGeometryFor (juce::Rectangle<float> bounds) noexcept;

    float meterLevelDb = -100.0f;

private:
    /** The three stroked arcs (track, normal zone, hot zone) and the face's edge, outlined once per
        size and pixel scale: the needle moves every refresh, the arcs and the face never do. */
    struct StrokedArcs
    {
        juce::Rectangle<float> bounds;
        float pixelScale = 0.0f;
        juce::Path track, normalZone, hotZone, faceOutline;
    };

    const StrokedArcs& strokedArcsFor (juce::Rectangle<float> bounds, float pixelScale);

    StrokedArcs strokedArcs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornikVuArc)
};
