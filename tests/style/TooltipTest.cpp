// The tooltip: where it goes around the mouse (the quadrants, the parent's exact centre,
// a tip wider than its parent) and how its rounded rectangle and text are drawn.
#include "style/StyleTestSupport.h"
#include "style/VornikLookAndFeel.h"

namespace
{
const juce::String shortTip ("Amount of cut");
const juce::String longTip ("How far the bands of the main input are cut where the sidechain is loud: at 100 % a "
                            "band can lose up to 24 dB, at 0 % nothing is cut and the signal passes unchanged.");

/** The size the tooltip's text takes: the default typeface at 13 px, lines balanced within 340 px,
    plus a margin of 20 x 14. */
juce::Point<int> expectedTipSize (const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.append (text, juce::Font (juce::FontOptions (13.0f)), Palette::text);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, 340.0f);
    return {(int)std::ceil (layout.getWidth()) + 20, (int)std::ceil (layout.getHeight()) + 14};
}

class Tooltip : public ::testing::Test
{
protected:
    VornikLookAndFeel lookAndFeel{styletest::editorAccents};
};
} // namespace

TEST_F (Tooltip, SizeIsTheBalancedTextPlusItsMargins)
{
    const auto shortSize = expectedTipSize (shortTip);
    const auto longSize = expectedTipSize (longTip);
    const juce::Rectangle<int> screen (0, 0, 2000, 1000);

    EXPECT_EQ (lookAndFeel.getTooltipBounds (shortTip, {100, 100}, screen).getWidth(), shortSize.x);
    EXPECT_EQ (lookAndFeel.getTooltipBounds (shortTip, {100, 100}, screen).getHeight(), shortSize.y);
    EXPECT_EQ (lookAndFeel.getTooltipBounds (longTip, {100, 100}, screen).getWidth(), longSize.x);
    EXPECT_EQ (lookAndFeel.getTooltipBounds (longTip, {100, 100}, screen).getHeight(), longSize.y);

    // A long tip wraps within 340 px into several lines.
    EXPECT_LE (longSize.x, 340 + 20);
    EXPECT_GE (longSize.y - 14, 3 * (shortSize.y - 14));
}

TEST_F (Tooltip, GoesIntoTheQuadrantAwayFromTheParentsCentre)
{
    const auto size = expectedTipSize (shortTip);
    const auto w = size.x, h = size.y;

    struct Case
    {
        const char* what;
        juce::Rectangle<int> parent;
        juce::Point<int> mouse;
        juce::Point<int> expectedTopLeft;
    };

    const juce::Rectangle<int> even (0, 0, 1000, 600);
    const juce::Rectangle<int> odd (10, 20, 999, 599); // centre by integer division: (509, 319)

    const Case cases[]{
        {"top left", even, {100, 100}, {124, 108}},
        {"top right", even, {900, 100}, {900 - w - 12, 108}},
        {"bottom left", even, {100, 500}, {124, 500 - h - 6}},
        {"bottom right", even, {900, 500}, {900 - w - 12, 500 - h - 6}},
        {"exactly at the centre: right and below", even, {500, 300}, {524, 308}},
        {"one past the centre: left and above", even, {501, 301}, {501 - w - 12, 301 - h - 6}},
        {"odd parent, at its centre", odd, {509, 319}, {533, 327}},
        {"odd parent, one past its centre", odd, {510, 320}, {510 - w - 12, 320 - h - 6}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (lookAndFeel.getTooltipBounds (shortTip, c.mouse, c.parent),
                   juce::Rectangle<int> (c.expectedTopLeft.x, c.expectedTopLeft.y, w, h));
    }
}

TEST_F (Tooltip, IsKeptInsideItsParent)
{
    const auto size = expectedTipSize (longTip);
    const juce::Rectangle<int> parent (0, 0, 500, 300);

    // Left half, so it goes right of the mouse, but would stick out: moved back inside.
    const auto pushedLeft = lookAndFeel.getTooltipBounds (longTip, {240, 10}, parent);
    EXPECT_EQ (pushedLeft, juce::Rectangle<int> (500 - size.x, 18, size.x, size.y));

    // Lower half near the top edge of a short parent: moved down to the parent's top.
    const juce::Rectangle<int> shortParent (0, 0, 500, size.y + 10);
    const auto pushedDown = lookAndFeel.getTooltipBounds (longTip, {10, size.y / 2 + 6}, shortParent);
    EXPECT_EQ (pushedDown.getY(), 0);
    EXPECT_EQ (pushedDown.getX(), 34);
}

TEST_F (Tooltip, WiderThanItsParentIsCutToTheParentsWidthAtItsLeftEdge)
{
    const auto size = expectedTipSize (longTip);
    const juce::Rectangle<int> narrow (50, 40, 120, 400);
    ASSERT_GT (size.x, narrow.getWidth());

    for (const auto mouse : {juce::Point<int> (60, 100), juce::Point<int> (160, 100), juce::Point<int> (110, 400)})
    {
        const auto bounds = lookAndFeel.getTooltipBounds (longTip, mouse, narrow);
        EXPECT_EQ (bounds.getX(), narrow.getX()) << mouse.toString();
        EXPECT_EQ (bounds.getWidth(), narrow.getWidth()) << mouse.toString();
        EXPECT_EQ (bounds.getHeight(), size.y) << mouse.toString();
        EXPECT_TRUE (narrow.contains (bounds)) << mouse.toString();
    }
}

TEST_F (Tooltip, IsARoundedBackgroundPanelWithAnAccentOutlineAndText)
{
    const auto bounds = lookAndFeel.getTooltipBounds (longTip, {100, 100}, {0, 0, 2000, 1000});
    const auto w = bounds.getWidth(), h = bounds.getHeight();

    auto image = styletest::filledImage (w, h, juce::Colours::black);
    {
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, longTip, w, h);
    }
    styletest::savePng (image, "tooltip");

    const auto fill = styletest::over (juce::Colours::black, Palette::background.withAlpha (0.98f));
    const auto outline = styletest::over (fill, Palette::accent.withAlpha (0.75f));

    // The outline along the four edges, away from the corners.
    for (const auto pixel : {juce::Point<int> (w / 2, 0), juce::Point<int> (w / 2, h - 1), juce::Point<int> (0, h / 2),
                             juce::Point<int> (w - 1, h / 2)})
        EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (pixel.x, pixel.y), outline, 3)) << pixel.toString();

    // Corners rounded off with radius 5: the very corner pixels stay unpainted.
    for (const auto pixel : {juce::Point<int> (0, 0), juce::Point<int> (w - 1, 0), juce::Point<int> (0, h - 1),
                             juce::Point<int> (w - 1, h - 1)})
        EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (pixel.x, pixel.y), juce::Colours::black, 1))
            << pixel.toString();

    // The fill between the outline and the text's margins (9 px left, 6 px top).
    for (const auto pixel : {juce::Point<int> (3, h / 2), juce::Point<int> (7, h / 2), juce::Point<int> (w / 2, 3),
                             juce::Point<int> (w - 4, h / 2)})
        EXPECT_TRUE (styletest::coloursMatch (image.getPixelAt (pixel.x, pixel.y), fill, 1)) << pixel.toString();

    // The text: every inked pixel is the fill blended with the text colour, some of them nearly solid.
    auto inked = 0, solid = 0, foreign = 0;
    auto left = w, top = h;
    for (int y = 3; y < h - 3; ++y) // inside the outline and its rounded corners
    {
        for (int x = 5; x < w - 5; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (styletest::channelDistance (pixel, fill) < 24)
                continue;

            ++inked;
            left = juce::jmin (left, x);
            top = juce::jmin (top, y);
            const auto coverage =
                (float)(pixel.getBlue() - fill.getBlue()) / (float)(Palette::text.getBlue() - fill.getBlue());
            foreign += styletest::channelDistance (pixel, fill.interpolatedWith (Palette::text, coverage)) > 8 ? 1 : 0;
            solid += coverage > 0.85f ? 1 : 0;
        }
    }
    EXPECT_GT (inked, 200);
    EXPECT_GE (solid, 10);
    EXPECT_EQ (foreign, 0);
    EXPECT_GE (left, 9);
    EXPECT_LE (left, 11);
    EXPECT_GE (top, 6);
    EXPECT_LE (top, 10);
}
