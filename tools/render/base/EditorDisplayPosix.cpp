#include "base/EditorDisplay.h"

namespace gouge::render
{
// JUCE's software renderer draws the editor into an image with or without an X display.
juce::Result checkEditorCanBeDrawn() { return juce::Result::ok(); }
} // namespace gouge::render
