#include "display/VornikLadderMeter.h"

#include "display/SpectrumDisplayText.h"
#include "style/Palette.h"

#include <cmath>

namespace
{
constexpr float floorDb = -48.0f;
constexpr float silenceDb = -100.0f; // the floor of the output peak the meter is given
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
    recentPeak.add (levelDb, juce::Time::getMillisecondCounter());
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

juce::String VornikLadderMeter::getSpokenPeak (juce::uint32 nowMs) const
{
    // Between refreshes, or before the first, the level on show is what there is.
    auto peakDb = meterLevelDb;
    recentPeak.highest (nowMs, peakDb);
    peakDb = juce::jmax (peakDb, meterLevelDb);

    if (peakDb <= silenceDb)
        return "Output peak: silence";

    return "Output peak: " + SpectrumDisplayText::formatOneDecimal (peakDb) + " dB";
}

namespace
{
class PeakAccessibility final : public juce::AccessibilityHandler
{
public:
    explicit PeakAccessibility (VornikLadderMeter& meterToRead)
        : AccessibilityHandler (meterToRead, juce::AccessibilityRole::staticText)
        , meter (meterToRead)
    {
    }

    // Made when asked: the meter moves 30 times a second and announces none of it.
    juce::String getTitle() const override { return meter.getSpokenPeak (juce::Time::getMillisecondCounter()); }

private:
    VornikLadderMeter& meter;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> VornikLadderMeter::createAccessibilityHandler()
{
    return std::make_unique<PeakAccessibility> (*this);
}
