#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "style/Palette.h"

/** The plug-in's look: the palette on the stock colour IDs, the three embedded faces, and the
    plug-in's own drawing of knobs, faders, buttons, combo boxes and tooltips (message thread only). */
class VornikLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    /** The font files the three faces are made from; the bytes need to live only during construction. */
    struct FontData
    {
        juce::Span<const std::byte> regular;
        juce::Span<const std::byte> bold;
        juce::Span<const std::byte> mono;
    };

    /** Writes the accents into the palette and makes the faces from the embedded fonts. */
    explicit VornikLookAndFeel (const AccentColours& accents);

    /** Same, but makes the faces from the given font data; a face that cannot be made is held as null. */
    VornikLookAndFeel (const AccentColours& accents, const FontData& fonts);

    /** Releases the faces; the palette's accents stay as they are. */
    ~VornikLookAndFeel() override;

    /** The embedded Chakra Petch Regular, Chakra Petch Bold and VT323 Regular font files. */
    static FontData embeddedFonts();

    /** A face made from a font file's bytes, or null when they are empty or unreadable. */
    static juce::Typeface::Ptr makeTypeface (juce::Span<const std::byte> fontFile);

    /** The face at the given height, or the default typeface when the face is null. */
    static juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height);

    /** VT323 at the given height (the default typeface if VT323 could not be made). */
    juce::Font getMonoFont (float height) const;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The clock the REC light's pulse reads at each paint, in milliseconds: the framework's
        high-resolution counter, or a clock of the caller's to draw the light at a chosen time. */
    double (*pulseClockMs)() = &juce::Time::getMillisecondCounterHiRes;

private:
    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr boldTypeface;
    juce::Typeface::Ptr monoTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornikLookAndFeel)
};
