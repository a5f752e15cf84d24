#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "style/Palette.h"
#include "support/SoftwareImage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace styletest
{
/** The accents the plug-in's editor hands to its look and feel. */
inline const AccentColours editorAccents { juce::Colour (0xffe6a8ff), juce::Colour (0xff9b5cff),
                                           juce::Colour (0xffc08cff) };

/** The largest difference over the four channels of two colours, in 8-bit steps. */
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

/** Passes when every channel of `actual` lies within `tolerance` steps of `expected`. */
inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    if (channelDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is not within "
                                         << tolerance << " of " << expected.toDisplayString (true);
}

/** `top` drawn at its own alpha over the opaque `below`. */
inline juce::Colour over (juce::Colour below, juce::Colour top) { return below.overlaidWith (top); }

/** An opaque image of the given size filled with one colour. */
inline juce::Image filledImage (int width, int height, juce::Colour fill)
{
    auto image = gouge::test::softwareImage (width, height);
    juce::Graphics (image).fillAll (fill);
    return image;
}

inline void writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

/** Saves a rendered control as <test output>/style/<name>.png so that people can look at it,
    with a copy enlarged four times without smoothing (<name>-x4.png) for a closer look. */
inline void savePng (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (GOUGE_TEST_OUTPUT_DIR).getChildFile ("style");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    writePng (image, folder.getChildFile (name + ".png"));
    writePng (image.rescaled (image.getWidth() * 4, image.getHeight() * 4, juce::Graphics::lowResamplingQuality),
              folder.getChildFile (name + "-x4.png"));
}
} // namespace styletest
