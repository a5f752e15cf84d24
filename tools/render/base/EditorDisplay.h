#pragma once

#include <juce_core/juce_core.h>

namespace gouge::render
{
/** Whether this system can draw the editor for --snapshot: on Windows JUCE draws it through Direct2D,
    which needs a Direct3D 11 device (the graphics card's or Windows' own software one). Without one
    (a Windows session with no display, Wine without an X display) JUCE's set-up waits for ever, so
    the renderer says so instead. Elsewhere JUCE's software renderer needs nothing. */
juce::Result checkEditorCanBeDrawn();
} // namespace gouge::render
