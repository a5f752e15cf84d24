#pragma once

#include "style/Palette.h"
#include "support/ImageComparison.h"
#include "support/SoftwareImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace displaytest
{
/** Paints a component at the given size into a fresh software image, the way its window would. */
inline juce::Image render (juce::Component& component, int width, int height)
{
    component.setSize (width, height);
    auto image = gouge::test::softwareImage (width, height);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** A mouse event at a position in the component's own coordinates, from the main mouse source. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            {},
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            position,
            now,
            0,
            false};
}

/** Writes an image as a PNG under the test output folder's display/ subfolder. */
inline void savePng (const juce::Image& image, const juce::String& fileName)
{
    gouge::test::savePng (image, "display", fileName);
}

/** The colour that painting `over` onto the opaque `under` should give. */
inline juce::Colour blend (juce::Colour under, juce::Colour over) { return under.overlaidWith (over); }

/** Steps per channel the renderer's rounding may take: its blending rounds differently, and at the
    edges of shapes differently again when the clip differs. */
inline constexpr int renderRounding = 3;

/** Whether two colours match within the renderer's rounding (or the given steps). */
inline ::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected,
                                                int tolerance = renderRounding)
{
    return gouge::test::coloursMatch (actual, expected, tolerance);
}

/** Repaints the areas of a picture as the window does: clears them, then paints with the clip on them. */
inline juce::Image paintOver (juce::Component& component, const juce::Image& before,
                              const juce::RectangleList<int>& areas)
{
    auto image = before.createCopy();
    for (const auto& area : areas)
        image.clear (area);

    juce::Graphics g (image);
    g.reduceClipRegion (areas);
    component.paintEntireComponent (g, false);
    return image;
}

/** Whether two pictures match pixel for pixel within the renderer's rounding. A missed area shows a
    whole bar's difference. */
inline ::testing::AssertionResult imagesMatch (const juce::Image& actual, const juce::Image& expected)
{
    return gouge::test::imagesMatch (actual, expected, renderRounding);
}

/** Whether two pictures of the same size match pixel for pixel, exactly. */
inline ::testing::AssertionResult imagesMatchExactly (const juce::Image& actual, const juce::Image& expected)
{
    return gouge::test::imagesMatch (actual, expected, 0);
}

/** Sets the accents the editor's look and feel sets, and puts the previous ones back afterwards. */
class EditorAccents
{
public:
    EditorAccents()
    {
        Palette::accent = juce::Colour (0xffe6a8ff);
        Palette::accentDeep = juce::Colour (0xff9b5cff);
        Palette::accentMid = juce::Colour (0xffc08cff);
    }

    ~EditorAccents()
    {
        Palette::accent = savedAccent;
        Palette::accentDeep = savedDeep;
        Palette::accentMid = savedMid;
    }

private:
    const juce::Colour savedAccent = Palette::accent;
    const juce::Colour savedDeep = Palette::accentDeep;
    const juce::Colour savedMid = Palette::accentMid;
};
} // namespace displaytest
