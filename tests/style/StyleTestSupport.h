#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "style/Palette.h"
#include "support/ImageComparison.h"
#include "support/SoftwareImage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace styletest
{
/** The accents the plug-in's editor hands to its look and feel. */
inline const AccentColours editorAccents{juce::Colour (0xffe6a8ff), juce::Colour (0xff9b5cff),
                                         juce::Colour (0xffc08cff)};

using gouge::test::channelDistance;
using gouge::test::coloursMatch;

/** `top` drawn at its own alpha over the opaque `below`. */
inline juce::Colour over (juce::Colour below, juce::Colour top) { return below.overlaidWith (top); }

/** An opaque image of the given size filled with one colour. */
inline juce::Image filledImage (int width, int height, juce::Colour fill)
{
    auto image = gouge::test::softwareImage (width, height);
    juce::Graphics (image).fillAll (fill);
    return image;
}

/** Saves a rendered control as <test output>/style/<name>.png so that people can look at it,
    with a copy enlarged four times without smoothing (<name>-x4.png) for a closer look. */
inline void savePng (const juce::Image& image, const juce::String& name)
{
    gouge::test::savePng (image, "style", name + ".png");
    gouge::test::savePng (
        image.rescaled (image.getWidth() * 4, image.getHeight() * 4, juce::Graphics::lowResamplingQuality), "style",
        name + "-x4.png");
}
} // namespace styletest
