#include "display/RoundedFace.h"

#include <cmath>

void fillRoundedFace (juce::Graphics& g, juce::Rectangle<int> bounds, float cornerRadius)
{
    // Inside this the rounded shape covers every pixel in full, and a full cover blends the colour as a
    // plain fill does; two pixels more than the radius hold the corners' anti-aliased edges.
    const auto rim = static_cast<int> (std::ceil (cornerRadius)) + 2;
    g.fillRect (bounds.reduced (rim));

    const juce::Graphics::ScopedSaveState savedClip (g);
    g.excludeClipRegion (bounds.reduced (rim));

    if (! g.isClipEmpty())
        g.fillRoundedRectangle (bounds.toFloat(), cornerRadius);
}

void fillRimPath (juce::Graphics& g, const juce::Path& path, juce::Rectangle<int> bounds, int rim)
{
    const juce::Graphics::ScopedSaveState savedClip (g);
    g.excludeClipRegion (bounds.reduced (rim));

    if (! g.isClipEmpty())
        g.fillPath (path);
}
