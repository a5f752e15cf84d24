#include "display/SpectrumTags.h"

#include <algorithm>

namespace SpectrumTags
{
namespace
{
void placeLine (PlacedText& placed, juce::Rectangle<float> area, juce::Justification justification)
{
    placed.glyphs.justifyGlyphs (0, placed.glyphs.getNumGlyphs(), 0.0f, 0.0f, area.getWidth(), area.getHeight(),
                                 justification);
    placed.origin = area.getPosition();
    placed.bounds = placed.glyphs.getBoundingBox (0, -1, true)
                        .translated (placed.origin.x, placed.origin.y)
                        .getSmallestIntegerContainer()
                        .expanded (2);
}

juce::Rectangle<int> glyphBounds (const PlacedText& text, int glyph)
{
    // As for the whole text: the glyph's box, with two pixels for what its shape and edges can reach.
    return text.glyphs.begin()[glyph]
        .getBounds()
        .translated (text.origin.x, text.origin.y)
        .getSmallestIntegerContainer()
        .expanded (2);
}
} // namespace

void layOutText (PlacedText& placed, const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification)
{
    // Laid out exactly as Graphics::drawText would lay it out in the area, so drawing it later gives the same pixels.
    placed.glyphs.clear();
    placed.glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), true);
    placeLine (placed, area, justification);
}

void layOutTag (Tag& tag, const juce::Font& font, const juce::String& text, juce::Rectangle<float> box,
                bool anchorRight)
{
    // The pill is as wide as the text plus 12, anchored to the box's left or right edge. Shaping the text
    // is the costly part of a layout (the headline's changes at almost every refresh), so it is shaped
    // once: the line that measures the pill is the one drawn in it, as the text fits the pill with room
    // to spare and a curtailed line that fits is the whole line.
    auto& glyphs = tag.text.glyphs;
    glyphs.clear();
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const auto width = glyphs.getBoundingBox (0, -1, true).getWidth() + 12.0f;
    const auto x = anchorRight ? box.getRight() - width : box.getX();
    tag.pill = {x, box.getY(), width, box.getHeight()};
    placeLine (tag.text, tag.pill, juce::Justification::centred);
}

void drawPlacedText (juce::Graphics& g, const PlacedText& text)
{
    // A partial repaint clips to many small strips. Each glyph drawn intersects its shape with the whole
    // clip, so the clip is first cut down to the text's own bounds, and text outside it is not drawn at all.
    if (! g.clipRegionIntersects (text.bounds))
        return;

    const juce::Graphics::ScopedSaveState savedClip (g);
    g.reduceClipRegion (text.bounds);

    // The renderer draws glyph by glyph, each looked up in its glyph cache: the glyphs the clip does not
    // reach are skipped (a bar's strip across a tag, or a headline's changed digits, touch few of them).
    const auto transform = juce::AffineTransform::translation (text.origin);
    for (int glyph = 0; glyph < text.glyphs.getNumGlyphs(); ++glyph)
        if (g.clipRegionIntersects (glyphBounds (text, glyph)))
            text.glyphs.begin()[glyph].draw (g, transform);
}

juce::Rectangle<int> tagBounds (const Tag& tag) noexcept
{
    return tag.pill.getSmallestIntegerContainer().expanded (1).getUnion (tag.text.bounds);
}

void drawTag (juce::Graphics& g, const Tag& tag, juce::Colour pillColour, juce::Colour textColour)
{
    const auto bounds = tagBounds (tag);
    if (! g.clipRegionIntersects (bounds))
        return;

    // As for text: the rounded pill intersects its shape with the clip, so the clip is cut down first.
    const juce::Graphics::ScopedSaveState savedClip (g);
    g.reduceClipRegion (bounds);
    g.setColour (pillColour);
    g.fillRoundedRectangle (tag.pill, 3.0f);
    g.setColour (textColour);
    drawPlacedText (g, tag.text);
}

const Tag& HeadlineCache::tagFor (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box)
{
    ++lookups;

    // A new font or box (the window was resized) makes every held layout useless.
    if (! slots.empty() && (slots.front().font != font || slots.front().box != box))
    {
        slots.clear();
        lastUse.clear();
    }

    for (size_t slot = 0; slot < slots.size(); ++slot)
    {
        if (slots[slot].text == text)
        {
            lastUse[slot] = lookups;
            return slots[slot].tag;
        }
    }

    size_t slot = slots.size();
    if (slot < capacity)
    {
        // Reserved whole, so that adding a layout never moves the ones handed out before it.
        slots.reserve (capacity);
        slots.emplace_back();
        lastUse.push_back (0);
    }
    else
    {
        slot = static_cast<size_t> (std::min_element (lastUse.begin(), lastUse.end()) - lastUse.begin());
    }

    auto& layout = slots[slot];
    lastUse[slot] = lookups;
    layout.text = text;
    layout.font = font;
    layout.box = box;
    layOutTag (layout.tag, font, text, box, true);
    return layout.tag;
}
} // namespace SpectrumTags
