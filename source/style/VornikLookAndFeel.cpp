#include "style/VornikLookAndFeel.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
juce::Span<const std::byte> resourceBytes (const char* data, int size)
{
    return {reinterpret_cast<const std::byte*> (data), static_cast<size_t> (size)};
}

/** The point at an angle (radians clockwise from 12 o'clock) and a radius around a centre. */
juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
{
    return {centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle)};
}

juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.append (text, juce::Font (juce::FontOptions (13.0f)), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, 340.0f);
    return layout;
}
} // namespace

juce::Typeface::Ptr VornikLookAndFeel::makeTypeface (juce::Span<const std::byte> fontFile)
{
    if (fontFile.empty())
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (fontFile.data(), fontFile.size());
}

juce::Font VornikLookAndFeel::makeFont (const juce::Typeface::Ptr& typeface, float height)
{
    auto options = juce::FontOptions().withHeight (height);

    // withTypeface takes name and style from the face; clearing the default style first
    // only keeps JUCE's "style must be empty" assertion quiet in debug builds.
    if (typeface != nullptr)
        options = options.withStyle ({}).withTypeface (typeface);

    return juce::Font (options);
}

VornikLookAndFeel::VornikLookAndFeel (const AccentColours& accents)
    : VornikLookAndFeel (accents, embeddedFonts())
{
}

VornikLookAndFeel::VornikLookAndFeel (const AccentColours& accents, const FontData& fonts)
{
    Palette::accent = accents.light;
    Palette::accentDeep = accents.deep;
    Palette::accentMid = accents.mid;

    regularTypeface = makeTypeface (fonts.regular);
    boldTypeface = makeTypeface (fonts.bold);
    monoTypeface = makeTypeface (fonts.mono);

    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    setColour (juce::Label::textColourId, Palette::text);
    setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::ComboBox::outlineColourId, Palette::textDim);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accentDeep);
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxBackgroundColourId, Palette::panel);
    setColour (juce::Slider::textBoxOutlineColourId, Palette::textDim);
    setColour (juce::TextButton::textColourOffId, Palette::text);
    setColour (juce::TextButton::textColourOnId, Palette::background);
}

VornikLookAndFeel::~VornikLookAndFeel() = default;

VornikLookAndFeel::FontData VornikLookAndFeel::embeddedFonts()
{
    return {resourceBytes (BinaryData::ChakraPetchRegular_ttf, BinaryData::ChakraPetchRegular_ttfSize),
            resourceBytes (BinaryData::ChakraPetchBold_ttf, BinaryData::ChakraPetchBold_ttfSize),
            resourceBytes (BinaryData::VT323Regular_ttf, BinaryData::VT323Regular_ttfSize)};
}

juce::Font VornikLookAndFeel::getMonoFont (float height) const { return makeFont (monoTypeface, height); }

juce::Font VornikLookAndFeel::getTextButtonFont (juce::TextButton&, int) { return makeFont (monoTypeface, 18.0f); }

juce::Font VornikLookAndFeel::getComboBoxFont (juce::ComboBox&) { return makeFont (monoTypeface, 20.0f); }

juce::Font VornikLookAndFeel::getLabelFont (juce::Label&) { return makeFont (regularTypeface, 15.0f); }

void VornikLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto fill = shouldDrawButtonAsDown          ? Palette::accentDeep
                      : shouldDrawButtonAsHighlighted ? Palette::panel.brighter (0.2f)
                                                      : Palette::panel;
    const auto bounds = button.getLocalBounds().toFloat();

    g.setColour (fill);
    g.fillRect (bounds);
    g.setColour (Palette::textDim);
    g.drawRect (bounds, 1.0f);
}

void VornikLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const auto bypassed = button.getToggleState();

    const juce::Rectangle<float> light (bounds.getX() + 5.0f, bounds.getY() + 5.0f, juce::jmax (side - 10.0f, 0.0f),
                                        juce::jmax (bounds.getHeight() - 10.0f, 0.0f));

    if (bypassed)
    {
        g.setColour (Palette::textDim);
    }
    else
    {
        // The REC light pulses with a period of 2 pi / 0.003 ms; it moves as often as the button repaints.
        const auto nowMs = pulseClockMs();
        g.setColour (Palette::alert.withAlpha ((float)(0.55 + 0.45 * std::sin (0.003 * nowMs))));
    }

    g.fillEllipse (light);

    const juce::Rectangle<float> textArea (bounds.getX() + side + 4.0f, bounds.getY(),
                                           juce::jmax (bounds.getWidth() - side - 8.0f, 0.0f), bounds.getHeight());
    g.setColour (bypassed ? Palette::textDim : Palette::text);
    g.setFont (makeFont (monoTypeface, 18.0f));
    g.drawText (bypassed ? "BYPASS" : "REC", textArea, juce::Justification::centredLeft, true);
}

void VornikLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float)width, (float)height);

    g.setColour (Palette::panel);
    g.fillRect (area);
    g.setColour (box.isMouseOver (false) ? Palette::accentMid : Palette::textDim);
    g.drawRect (area, 1.0f);

    const auto arrowSlot = juce::jmin ((float)width, 18.0f);
    const auto arrowX = (float)width - arrowSlot + arrowSlot / 2.0f;
    const auto arrowY = (float)height / 2.0f;

    juce::Path arrow;
    arrow.addTriangle (arrowX - 4.0f, arrowY - 3.0f, arrowX + 4.0f, arrowY - 3.0f, arrowX, arrowY + 4.0f);
    g.setColour (Palette::accent);
    g.fillPath (arrow);
}

void VornikLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    static constexpr float grooveWidth = 6.0f;
    static constexpr float capHeight = 11.0f;

    const auto left = (float)x;
    const auto top = (float)y;
    const auto areaWidth = (float)width;
    const auto areaHeight = (float)height;
    const auto bottom = top + areaHeight;
    const auto grooveX = left + (areaWidth - grooveWidth) / 2.0f;

    const juce::Rectangle<float> groove (grooveX, top, grooveWidth, areaHeight);
    g.setColour (Palette::track);
    g.fillRect (groove);
    g.setColour (Palette::textDim.withAlpha (0.5f));
    g.drawRect (groove, 1.0f);

    const auto litTop = juce::jlimit (top, bottom, sliderPos);
    g.setGradientFill (
        juce::ColourGradient (Palette::accentDeep, grooveX, bottom, Palette::accent, grooveX, top, false));
    g.fillRect (juce::Rectangle<float> (grooveX, litTop, grooveWidth, bottom - litTop));

    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
    {
        const auto zeroY = bottom - (float)slider.valueToProportionOfLength (0.0) * areaHeight;
        g.setColour (Palette::textDim.withAlpha (0.8f));
        g.drawLine (left, zeroY, left + areaWidth, zeroY, 1.0f);
    }

    const auto capTop = sliderPos - capHeight / 2.0f;
    juce::Path cap;
    cap.addRoundedRectangle (left, capTop, areaWidth, capHeight, 2.0f);

    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 5, {0, 2}).drawForPath (g, cap);

    const auto capBottomColour = slider.isMouseOverOrDragging (false) ? Palette::accentMid : juce::Colour (0xff5a6280);
    juce::ColourGradient capFill (juce::Colours::white, left, capTop, capBottomColour, left, capTop + capHeight, false);
    capFill.addColour (0.18, juce::Colour (0xffd7dce6));
    capFill.addColour (0.46, juce::Colour (0xff98a3ba));
    capFill.addColour (0.58, juce::Colour (0xffb7c0d4));
    g.setGradientFill (capFill);
    g.fillPath (cap);

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (cap, juce::PathStrokeType (1.0f));

    g.setColour (Palette::background.withAlpha (0.6f));
    g.drawLine (left + 2.0f, sliderPos, left + areaWidth - 2.0f, sliderPos, 1.5f);
}

void VornikLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider&)
{
    const auto innerWidth = juce::jmax ((float)width - 6.0f, 0.0f);
    const auto innerHeight = juce::jmax ((float)height - 6.0f, 0.0f);
    const auto radius = juce::jmin (innerWidth, innerHeight) / 2.0f;
    const juce::Point<float> centre ((float)x + 3.0f + innerWidth / 2.0f, (float)y + 3.0f + innerHeight / 2.0f);
    const auto sweep = rotaryEndAngle - rotaryStartAngle;
    const auto valueAngle = rotaryStartAngle + sliderPosProportional * sweep;

    g.setColour (Palette::textDim.withAlpha (0.5f));

    for (int tick = 0; tick <= 20; ++tick)
    {
        const auto angle = rotaryStartAngle + ((float)tick / 20.0f) * sweep;
        g.drawLine (juce::Line<float> (pointOnCircle (centre, 0.86f * radius, angle),
                                       pointOnCircle (centre, 0.98f * radius, angle)),
                    1.0f);
    }

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, 0.78f * radius, 0.78f * radius, 0.0f, rotaryStartAngle, valueAngle, true);
    g.setGradientFill (juce::ColourGradient (Palette::accentDeep, centre.x - radius, centre.y, Palette::accent,
                                             centre.x + radius, centre.y, false));
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto bodyDiameter = juce::jmax (1.32f * radius, 0.0f);
    const auto bodyX = centre.x - 0.66f * radius;
    const auto bodyY = centre.y - 0.66f * radius;
    juce::Path body;
    body.addEllipse (bodyX, bodyY, bodyDiameter, bodyDiameter);

    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 8, {0, 3}).drawForPath (g, body);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff454b60), bodyX, bodyY, juce::Colour (0xff1a1c26),
                                             bodyX + bodyDiameter, bodyY + bodyDiameter, false));
    g.fillPath (body);

    const auto highlightX = bodyX + 0.32f * bodyDiameter;
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), highlightX,
                                             bodyY + 0.26f * bodyDiameter, juce::Colours::transparentWhite, highlightX,
                                             bodyY + 0.75f * bodyDiameter, true));
    g.fillPath (body);

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.strokePath (body, juce::PathStrokeType (1.0f));

    const juce::Line<float> pointer (centre, pointOnCircle (centre, 0.6f * radius, valueAngle));
    g.setColour (Palette::accent.withAlpha (0.4f));
    g.drawLine (pointer, 4.0f);
    g.setGradientFill (
        juce::ColourGradient (Palette::accent, pointer.getStart(), Palette::accentMid, pointer.getEnd(), false));
    g.drawLine (pointer, 2.0f);
}

juce::Rectangle<int> VornikLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText, Palette::text);
    const auto width = (int)std::ceil (layout.getWidth()) + 20;
    const auto height = (int)std::ceil (layout.getHeight()) + 14;

    // Left of the mouse in the parent's right half, above it in the lower half (strictly past the centre).
    const auto x =
        screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - width - 12 : screenPos.x + 24;
    const auto y =
        screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - height - 6 : screenPos.y + 8;

    return juce::Rectangle<int> (x, y, width, height).constrainedWithin (parentArea);
}

void VornikLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float)width;
    const auto h = (float)height;

    g.setColour (Palette::background.withAlpha (0.98f));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    g.setColour (Palette::accent.withAlpha (0.75f));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 5.0f, 1.0f);

    layoutTooltip (text, Palette::text)
        .draw (g, {9.0f, 6.0f, juce::jmax (w - 18.0f, 0.0f), juce::jmax (h - 12.0f, 0.0f)});
}
