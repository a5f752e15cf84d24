#include "display/VornikVuArc.h"

#include "display/RoundedFace.h"

#include "style/Palette.h"

#include <cmath>

namespace
{
constexpr float floorDb = -36.0f;
constexpr float spanDb = 39.0f;
constexpr float halfPi = juce::MathConstants<float>::halfPi;

const juce::Colour faceColour{0xff030304};
const juce::Colour trackColour{0xff232635};

/** The face's stroked edge (a line of 1 along the bounds reduced by 0.5, rounded by 6) stays within
    this many pixels of the sides: its corners come in less than 2, its anti-aliasing one more. */
constexpr int faceOutlineRim = 4;

/** The outline Graphics::strokePath would fill for an arc of 5 px with round ends. */
juce::Path strokedArc (juce::Point<float> centre, float radius, float fromAngle, float toAngle, float pixelScale)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);

    juce::Path outline;
    juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, arc, {}, pixelScale);
    return outline;
}
} // namespace

VornikVuArc::VornikVuArc() = default;

VornikVuArc::~VornikVuArc() = default;

float VornikVuArc::needleAngle (float levelDb) noexcept
{
    const auto t = juce::jlimit (0.0f, 1.0f, (levelDb - floorDb) / spanDb);
    return t * juce::MathConstants<float>::pi - halfPi;
}

VornikVuArc::ArcGeometry VornikVuArc::arcGeometryFor (juce::Rectangle<float> bounds) noexcept
{
    const auto areaWidth = juce::jmax (bounds.getWidth() - 16.0f, 0.0f);
    const auto areaHeight = juce::jmax (bounds.getHeight() - 12.0f, 0.0f);
    const auto arcHeight = areaHeight - juce::jmin (areaHeight, 0.15f * areaHeight);
    const auto captionHeight = juce::jmin (bounds.getHeight(), 14.0f);

    ArcGeometry geometry;
    geometry.centre = {bounds.getX() + 8.0f + areaWidth / 2.0f, bounds.getY() + 6.0f + arcHeight};
    geometry.radius = juce::jmin (arcHeight, areaWidth / 2.0f);
    geometry.captionArea = {bounds.getX(), bounds.getBottom() - captionHeight, bounds.getWidth(), captionHeight};
    return geometry;
}

const VornikVuArc::StrokedArcs& VornikVuArc::strokedArcsFor (juce::Rectangle<float> bounds, float pixelScale)
{
    if (bounds != strokedArcs.bounds || ! juce::exactlyEqual (pixelScale, strokedArcs.pixelScale))
    {
        const auto geometry = arcGeometryFor (bounds);
        strokedArcs.bounds = bounds;
        strokedArcs.pixelScale = pixelScale;
        strokedArcs.track = strokedArc (geometry.centre, geometry.radius, -halfPi, halfPi, pixelScale);
        strokedArcs.normalZone = strokedArc (geometry.centre, geometry.radius, -halfPi, zoneBoundaryAngle, pixelScale);
        strokedArcs.hotZone = strokedArc (geometry.centre, geometry.radius, zoneBoundaryAngle, halfPi, pixelScale);

        // The face's outline, as Graphics::drawRoundedRectangle strokes it: a line of 1, mitred, butt ends.
        juce::Path face;
        face.addRoundedRectangle (bounds.reduced (0.5f), 6.0f);
        strokedArcs.faceOutline.clear();
        juce::PathStrokeType (1.0f).createStrokedPath (strokedArcs.faceOutline, face, {}, pixelScale);
    }

    return strokedArcs;
}

namespace
{
/** The needle's tip for a level: 0.92 of the radius out from the centre. */
juce::Point<float> needleTip (const VornikVuArc::ArcGeometry& geometry, float levelDb) noexcept
{
    const auto angle = VornikVuArc::needleAngle (levelDb);
    return {geometry.centre.x + 0.92f * geometry.radius * std::sin (angle),
            geometry.centre.y - 0.92f * geometry.radius * std::cos (angle)};
}
} // namespace

juce::Rectangle<int> VornikVuArc::needleArea (float levelDb) const noexcept
{
    const auto geometry = arcGeometryFor (getLocalBounds().toFloat());

    // The line is 2 px wide (1 px either side) and the dot has a radius of 2 px; one pixel more
    // holds the anti-aliased edge.
    return juce::Rectangle<float> (geometry.centre, needleTip (geometry, levelDb))
        .expanded (2.0f)
        .getSmallestIntegerContainer()
        .expanded (1);
}

void VornikVuArc::show (float levelDb)
{
    if (! juce::exactlyEqual (needleAngle (levelDb), needleAngle (meterLevelDb)))
    {
        repaint (needleArea (meterLevelDb));
        repaint (needleArea (levelDb));
    }

    meterLevelDb = levelDb;
}

void VornikVuArc::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    // Filling the stored outlines gives what stroking the face's edge and the arcs gives: Graphics
    // outlines a path the same way, at the context's pixel scale, before it fills it.
    const auto& arcs = strokedArcsFor (bounds, g.getInternalContext().getPhysicalPixelScaleFactor());

    // The needle's places lie inside the face, clear of its rounded edge: a refresh fills a plain
    // rectangle and leaves the edge's shapes unbuilt.
    g.setColour (faceColour);
    fillRoundedFace (g, getLocalBounds(), 6.0f);
    g.setColour (juce::Colours::black);
    fillRimPath (g, arcs.faceOutline, getLocalBounds(), faceOutlineRim);

    const auto geometry = arcGeometryFor (bounds);
    const auto centre = geometry.centre;
    const std::pair<const juce::Path*, juce::Colour> zones[] = {
        {&arcs.track, trackColour}, {&arcs.normalZone, Palette::accent}, {&arcs.hotZone, Palette::alert}};

    // A refresh repaints only the needle's old and new places, which often miss a zone or two: filling
    // a path outlines it in full before the clip is applied, so a zone the clip does not reach is skipped.
    for (const auto& [outline, colour] : zones)
    {
        if (! g.clipRegionIntersects (outline->getBounds().getSmallestIntegerContainer().expanded (1)))
            continue;

        g.setColour (colour);
        g.fillPath (*outline);
    }

    g.setColour (Palette::text);
    g.drawLine ({centre, needleTip (geometry, meterLevelDb)}, 2.0f);
    g.fillEllipse (centre.x - 2.0f, centre.y - 2.0f, 4.0f, 4.0f);

    g.setColour (Palette::textDim);
    g.setFont (juce::Font (juce::FontOptions (11.0f)).withExtraKerningFactor (0.1f));
    g.drawText ("VU", geometry.captionArea, juce::Justification::centred, true);
}
