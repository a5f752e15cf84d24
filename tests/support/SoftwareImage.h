#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace gouge::test
{
/** A blank image in plain memory, for every picture a test checks pixel by pixel. A native image
    would be a Direct2D image on Windows under JUCE 8, drawn on the GPU with other rounding than
    the software renderer the pixel checks are written for. */
inline juce::Image softwareImage (int width, int height, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    return juce::Image (format, width, height, true, juce::SoftwareImageType());
}

/** What Component::createComponentSnapshot (area, true, 1.0f) gives, children included, painted
    into a software image. */
inline juce::Image softwareSnapshot (juce::Component& component, juce::Rectangle<int> area)
{
    area = area.getIntersection (component.getLocalBounds());
    if (area.isEmpty())
        return {};

    auto image =
        softwareImage (area.getWidth(), area.getHeight(), component.isOpaque() ? juce::Image::RGB : juce::Image::ARGB);
    juce::Graphics g (image);
    g.setOrigin (-area.getPosition());
    component.paintEntireComponent (g, true);
    return image;
}
} // namespace gouge::test
