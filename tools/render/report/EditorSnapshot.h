#pragma once

#include "engine/DisplayFrame.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class VornikGougeProcessor;

namespace gouge::render
{
/** Pictures the plug-in's own editor, off-screen, as it looks at one moment of a render: the editor
    is made once, after the render, shows the display frames the render took before the moment, in
    order, and is painted. No timer and no message loop run: the frames are the render's own. */
class EditorSnapshot final
{
public:
    explicit EditorSnapshot (VornikGougeProcessor& processor);
    ~EditorSnapshot();

    /** The editor after showing frames (oldest first); an invalid image when the processor has no
        editor that shows frames. */
    juce::Image capture (const std::vector<gouge::DisplayFrame>& frames);

private:
    VornikGougeProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace gouge::render
