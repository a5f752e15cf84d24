#include "display/VornikVuArc.h"

#include "style/Palette.h"

#include <cmath>

namespace
{
constexpr float floorDb = -36.0f;
constexpr float spanDb = 39.0f;
constexpr float halfPi = juce::MathConstants<float>::halfPi;

const juce::Colour faceColour{0xff030304};
const juce::Colour trackColour{0xff232635};

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromAngle, float toAngle,
                juce::Colour colour)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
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

void VornikVuArc::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (faceColour);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);

    const auto geometry = arcGeometryFor (bounds);
    const auto centre = geometry.centre;
    const auto radius = geometry.radius;

    strokeArc (g, centre, radius, -halfPi, halfPi, trackColour);
    strokeArc (g, centre, radius, -halfPi, zoneBoundaryAngle, Palette::accent);
    strokeArc (g, centre, radius, zoneBoundaryAngle, halfPi, Palette::alert);

    const auto angle = needleAngle (meterLevelDb);
    const juce::Point<float> tip{centre.x + 0.92f * radius * std::sin (angle),
                                 centre.y - 0.92f * radius * std::cos (angle)};
    g.setColour (Palette::text);
    g.drawLine ({centre, tip}, 2.0f);
    g.fillEllipse (centre.x - 2.0f, centre.y - 2.0f, 4.0f, 4.0f);

    g.setColour (Palette::textDim);
    g.setFont (juce::Font (juce::FontOptions (11.0f)).withExtraKerningFactor (0.1f));
    g.drawText ("VU", geometry.captionArea, juce::Justification::centred, true);
}
