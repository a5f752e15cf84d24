#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace gouge::test
{
/** The largest difference over the four channels of two colours, in 8-bit steps. */
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

/** Passes when every channel of `actual` lies within `tolerance` steps of `expected`. */
inline ::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance)
{
    if (channelDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true) << " within " << tolerance;
}

/** Passes when two pictures have the same size and every pixel lies within `tolerance` steps per
    channel (0: exactly equal); names the first pixel that does not. */
inline ::testing::AssertionResult imagesMatch (const juce::Image& actual, const juce::Image& expected, int tolerance)
{
    if (actual.getBounds() != expected.getBounds())
        return ::testing::AssertionFailure() << "size " << actual.getWidth() << " x " << actual.getHeight()
                                             << " instead of " << expected.getWidth() << " x " << expected.getHeight();

    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            if (channelDistance (actual.getPixelAt (x, y), expected.getPixelAt (x, y)) > tolerance)
                return ::testing::AssertionFailure()
                       << "first difference at " << x << ", " << y << ": "
                       << actual.getPixelAt (x, y).toDisplayString (true) << " instead of "
                       << expected.getPixelAt (x, y).toDisplayString (true);

    return ::testing::AssertionSuccess();
}

/** Writes a picture as a PNG file under <test output>/<folder>, for people to look at. */
inline void savePng (const juce::Image& image, const juce::String& folder, const juce::String& fileName)
{
    const auto file = juce::File (GOUGE_TEST_OUTPUT_DIR).getChildFile (folder).getChildFile (fileName);
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk()) << file.getFullPathName();

    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream)) << file.getFullPathName();
}
} // namespace gouge::test
