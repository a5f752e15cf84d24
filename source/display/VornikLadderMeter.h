#pragma once

#include "display/RecentPeak.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A vertical column of 16 segments showing a level over -48..0 dB in 3 dB steps.
    A passive view: the owner writes meterLevelDb and calls repaint(), or hands a new level to
    show(), which repaints only the segments that light up or go out. */
class VornikLadderMeter final : public juce::Component
{
public:
    static constexpr int numSegments = 16;

    VornikLadderMeter();
    ~VornikLadderMeter() override;

    void paint (juce::Graphics& g) override;

    /** Takes the level to show and repaints the segments whose light it changes, if any. */
    void show (float levelDb);

    /** What a screen reader reads as the meter's title: "Output peak: -12.0 dB", the highest level
        shown in the last second before nowMs (a Time::getMillisecondCounter reading). */
    juce::String getSpokenPeak (juce::uint32 nowMs) const;

    /** The segments that light up or go out when the level moves to `nextLevelDb`; empty when the
        lit count stays (a level sampled at each refresh usually stays within its 3 dB step). */
    juce::Rectangle<int> areaChangedBy (float nextLevelDb) const noexcept;

    /** How many segments a level lights, 0 to 16 (halves go to the even count). */
    static int litSegmentCount (float levelDb) noexcept;

    /** Height of one segment in a meter of the given height; never below one pixel. */
    static int segmentHeight (int meterHeight) noexcept;

    /** Segment i (0 = bottom) in a meter of the given size. */
    static juce::Rectangle<int> segmentBounds (int segment, int meterWidth, int meterHeight) noexcept;

    /** The colour of segment i when lit: accent up to 10, yellow 11 to 13, alert 14 and 15. */
    static juce::Colour litSegmentColour (int segment) noexcept;

    float meterLevelDb = -100.0f;

protected:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    RecentPeak recentPeak;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornikLadderMeter)
};
