#pragma once

#include <juce_graphics/juce_graphics.h>

/** Fills a rounded rectangle with the current colour, giving the pixels Graphics::fillRoundedRectangle
    gives. A live view's partial repaint usually lies well inside its face, where the shape is a plain
    rectangle: that part is filled as one, which skips building the edge table of the whole shape;
    the shape itself is filled only where the clip reaches its rim. */
void fillRoundedFace (juce::Graphics& g, juce::Rectangle<int> bounds, float cornerRadius);

/** Fills a path that lies within `rim` pixels of the bounds' edges (a face's stroked edge), and only
    when the clip reaches that rim: a repaint inside the face leaves the path's edge table unbuilt. */
void fillRimPath (juce::Graphics& g, const juce::Path& path, juce::Rectangle<int> bounds, int rim);
