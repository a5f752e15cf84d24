#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The spectrum display's text, laid out once and drawn later: its scale labels, its tags (a label on
    a dark pill) and the cache of its headline tags. Drawing touches only the glyphs the clip reaches,
    so a partial repaint of a few strips costs a few glyphs. */
namespace SpectrumTags
{
/** Text laid out as Graphics::drawText lays it out, drawn later at the same place. */
struct PlacedText
{
    juce::GlyphArrangement glyphs;
    juce::Point<float> origin;
    juce::Rectangle<int> bounds; // every pixel the glyphs can touch, drawn or not as the clip allows
};

/** A label on a dark pill: the pill's rectangle and its centred text. */
struct Tag
{
    juce::Rectangle<float> pill;
    PlacedText text;
};

/** Lays out text in an area as Graphics::drawText would, so that drawing it later gives the same pixels. */
void layOutText (PlacedText& placed, const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification);

/** Lays out a tag: its pill as wide as the text plus 12, anchored to the box's left or right edge. */
void layOutTag (Tag& tag, const juce::Font& font, const juce::String& text, juce::Rectangle<float> box,
                bool anchorRight);

/** Draws laid-out text, only the glyphs the clip reaches. */
void drawPlacedText (juce::Graphics& g, const PlacedText& text);

/** Draws a tag: its pill in the fill colour, its text in the text colour. */
void drawTag (juce::Graphics& g, const Tag& tag, juce::Colour pillColour, juce::Colour textColour);

/** Every pixel a tag can touch. */
juce::Rectangle<int> tagBounds (const Tag& tag) noexcept;

/** The headline tags laid out lately: a refresh compares the shown one with the next, and the paint
    that follows draws the next, so each text is laid out once; and as the cuts rise and fall through
    the same values, most headlines come back while they are still held. The one used longest ago makes
    room for a new one. A loop that cycles through more texts than are held would lay out every one
    again (the demo's kick pattern shows some 150 headlines in its first 20 seconds), so there is room
    for many: a layout is a line of glyphs, about a kilobyte. */
class HeadlineCache
{
public:
    /** The tag for a text anchored to the right of the box, laid out now unless it is held. The reference
        stays valid until a call with another font or box, or until capacity other texts came after it. */
    const Tag& tagFor (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box);

    static constexpr size_t capacity = 512;

private:
    /** A headline tag laid out for its text, font and box. */
    struct Layout
    {
        juce::String text;
        juce::Font font{juce::FontOptions{}};
        juce::Rectangle<float> box;
        Tag tag;
    };

    std::vector<Layout> slots;
    std::vector<juce::uint64> lastUse; // per slot, the count of lookups when it was last used
    juce::uint64 lookups = 0;
};
} // namespace SpectrumTags
