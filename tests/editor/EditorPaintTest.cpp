#include "EditorTestAccess.h"
#include "EditorTestSupport.h"
#include "support/SoftwareImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Access = VornikGougeEditorTestAccess;

class EditorPaintTest : public editortest::OpenEditor
{
protected:
    /** What paint draws, on a transparent image of the editor's size. */
    juce::Image paintOnce()
    {
        auto image = gouge::test::softwareImage (editor->getWidth(), editor->getHeight());
        juce::Graphics g (image);
        editor->paint (g);
        return image;
    }

    /** What the window's own drawing functions draw, without the cache. */
    juce::Image paintDirectly()
    {
        auto image = gouge::test::softwareImage (editor->getWidth(), editor->getHeight());
        juce::Graphics g (image);
        Access::paintBackground (*editor, g);
        return image;
    }

    /** Pixels that differ, outside the areas the display and the arc cover with their own opaque fills. */
    int differingPixels (const juce::Image& cached, const juce::Image& direct)
    {
        const auto display = Access::display (*editor).getBounds();
        const auto arc = Access::vuArc (*editor).getBounds();
        const auto covered = [] (juce::Rectangle<int> view, juce::Point<int> p)
        { return view.reduced (6, 0).contains (p) || view.reduced (0, 6).contains (p); };
        int count = 0;

        for (int y = 0; y < cached.getHeight(); ++y)
            for (int x = 0; x < cached.getWidth(); ++x)
                if (! covered (display, {x, y}) && ! covered (arc, {x, y}) &&
                    cached.getPixelAt (x, y) != direct.getPixelAt (x, y))
                    ++count;

        return count;
    }
};
} // namespace

TEST_F (EditorPaintTest, TheCachedWindowMatchesDirectDrawingThroughResizesAndAccentChanges)
{
    EXPECT_EQ (differingPixels (paintOnce(), paintDirectly()), 0);

    editor->setSize (1234, 777);
    EXPECT_EQ (differingPixels (paintOnce(), paintDirectly()), 0);

    // Another look and feel with other accents recolours the accented panels at the next paint.
    const auto before = paintOnce();
    {
        VornikLookAndFeel other (AccentColours{juce::Colours::red, juce::Colours::green, juce::Colours::blue});
        const auto recoloured = paintOnce();
        EXPECT_EQ (differingPixels (recoloured, paintDirectly()), 0);
        const auto knobPanelCentre = Access::knobPanel (*editor).getCentre();
        EXPECT_NE (recoloured.getPixelAt (knobPanelCentre.x, knobPanelCentre.y),
                   before.getPixelAt (knobPanelCentre.x, knobPanelCentre.y));
    }
    VornikLookAndFeel restore (
        AccentColours{juce::Colour (0xffe6a8ff), juce::Colour (0xff9b5cff), juce::Colour (0xffc08cff)});
}

TEST_F (EditorPaintTest, TheFaceLeavesItsCornersUnpaintedAndTheTitleRowShowsBothImages)
{
    const auto image = paintOnce();
    // Beyond the face's corner radius of 14 and above the side rails, nothing is drawn.
    for (const auto& corner :
         {juce::Point<int> (2, 2), juce::Point<int> (997, 2), juce::Point<int> (997, 557), juce::Point<int> (2, 557)})
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();

    // The dog fills (32, 26, 38, 38) and the wordmark (78, 33, 200, 24) with the light
    // accent of their artwork; the header panel around them is dark.
    const auto countLight = [&image] (juce::Rectangle<int> area)
    {
        int light = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.5f)
                    ++light;
        return light;
    };
    EXPECT_GT (countLight ({32, 26, 38, 38}), 200);
    EXPECT_GT (countLight ({78, 33, 200, 24}), 300);
    EXPECT_EQ (countLight ({280, 26, 14, 38}), 0) << "the gap after the wordmark stays dark";
}

TEST_F (EditorPaintTest, UnderAPartialClipTheWindowMatchesDirectDrawingThere)
{
    // A refresh repaints a few small areas; the window then draws only the part of its image they cover.
    paintOnce();
    const auto bypass = Access::bypassButton (*editor).getBounds();
    const auto display = Access::display (*editor).getBounds();
    juce::RectangleList<int> clip;
    clip.add (bypass.withWidth (bypass.getHeight()));              // the bypass switch's light
    clip.add ({display.getX() - 4, display.getY() + 100, 12, 40}); // across the display's left edge
    clip.add (Access::knobPanel (*editor).withSizeKeepingCentre (50, 30));
    clip.add ({0, 0, 30, 30}); // the face's corner

    const auto clippedTo = [&clip, this] (const juce::Image& whole)
    {
        auto image = gouge::test::softwareImage (editor->getWidth(), editor->getHeight());
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        g.drawImageAt (whole, 0, 0);
        return image;
    };

    auto partial = gouge::test::softwareImage (editor->getWidth(), editor->getHeight());
    {
        juce::Graphics g (partial);
        g.reduceClipRegion (clip);
        editor->paint (g);
    }

    EXPECT_EQ (differingPixels (partial, clippedTo (paintDirectly())), 0);
}
