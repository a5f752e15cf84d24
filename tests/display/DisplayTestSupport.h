#pragma once

#include "style/Palette.h"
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
    const auto folder = juce::File (GOUGE_TEST_OUTPUT_DIR).getChildFile ("display");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const auto file = folder.getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream)) << file.getFullPathName();
}

/** The colour that painting `over` onto the opaque `under` should give. */
inline juce::Colour blend (juce::Colour under, juce::Colour over) { return under.overlaidWith (over); }

/** Whether two colours match within a few steps per channel (the renderer's blending rounds differently). */
inline ::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto close = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= tolerance; };

    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen()) &&
        close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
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

/** Whether two pictures match pixel for pixel, within the few steps the renderer's rounding takes at
    the edges of shapes when the clip differs. A missed area shows a whole bar's difference. */
inline ::testing::AssertionResult imagesMatch (const juce::Image& actual, const juce::Image& expected)
{
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            if (! coloursMatch (actual.getPixelAt (x, y), expected.getPixelAt (x, y)))
                return ::testing::AssertionFailure()
                       << "first difference at " << x << ", " << y << ": "
                       << actual.getPixelAt (x, y).toDisplayString (true) << " instead of "
                       << expected.getPixelAt (x, y).toDisplayString (true);

    return ::testing::AssertionSuccess();
}

/** Whether two pictures of the same size match pixel for pixel, exactly. */
inline ::testing::AssertionResult imagesMatchExactly (const juce::Image& actual, const juce::Image& expected)
{
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            if (actual.getPixelAt (x, y) != expected.getPixelAt (x, y))
                return ::testing::AssertionFailure()
                       << "first difference at " << x << ", " << y << ": "
                       << actual.getPixelAt (x, y).toDisplayString (true) << " instead of "
                       << expected.getPixelAt (x, y).toDisplayString (true);

    return ::testing::AssertionSuccess();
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
