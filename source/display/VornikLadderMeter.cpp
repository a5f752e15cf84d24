#include "display/VornikLadderMeter.h"

#include "style/Palette.h"

#include <cmath>

namespace
{
constexpr float floorDb = -48.0f;
const juce::Colour warningYellow{0xffffff00};
} // namespace

VornikLadderMeter::VornikLadderMeter() = default;

VornikLadderMeter::~VornikLadderMeter() = default;

int VornikLadderMeter::litSegmentCount (float levelDb) noexcept
{
    const auto fraction = juce::jlimit (0.0f, 1.0f, (levelDb - floorDb) / -floorDb);

    // nearbyint rounds halves to the even integer in the default rounding mode.
    return static_cast<int> (std::nearbyint (static_cast<float> (numSegments) * fraction));
}

int VornikLadderMeter::segmentHeight (int meterHeight) noexcept
{
    return juce::jmax (1, (meterHeight - (numSegments - 1)) / numSegments);
}

juce::Rectangle<int> VornikLadderMeter::segmentBounds (int segment, int meterWidth, int meterHeight) noexcept
{
    const auto height = segmentHeight (meterHeight);
    return {0, meterHeight + 1 - (segment + 1) * (height + 1), meterWidth, height};
}

juce::Colour VornikLadderMeter::litSegmentColour (int segment) noexcept
{
    if (segment <= 10)
        return Palette::accent;

    if (segment <= 13)
        return warningYellow;

    return Palette::alert;
}

juce::Rectangle<int> VornikLadderMeter::areaChangedBy (float nextLevelDb) const noexcept
{
    const auto litNow = litSegmentCount (meterLevelDb);
    const auto litNext = litSegmentCount (nextLevelDb);
    juce::Rectangle<int> area;

    for (int segment = juce::jmin (litNow, litNext); segment < juce::jmax (litNow, litNext); ++segment)
        area = area.getUnion (segmentBounds (segment, getWidth(), getHeight()));

    return area;
}

void VornikLadderMeter::show (float levelDb)
{
    const auto area = areaChangedBy (levelDb);
    meterLevelDb = levelDb;

    if (! area.isEmpty())
        repaint (area);
}

void VornikLadderMeter::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    const auto litCount = litSegmentCount (meterLevelDb);

    for (int segment = 0; segment < numSegments; ++segment)
    {
        g.setColour (segment < litCount ? litSegmentColour (segment) : Palette::textDim.withAlpha (0.15f));
        g.fillRect (segmentBounds (segment, getWidth(), getHeight()));
    }
}
