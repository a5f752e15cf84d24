#pragma once

#include "run/OfflineRenderer.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VornikGougeProcessor;

namespace gouge::render
{
/** Pictures the plug-in's own editor, off-screen, as it looks at one moment of a render.
    The render runs fast up to shortly before the moment, then in step with the editor's
    own refresh timer, so its display and meters move the way they do in a host. */
class EditorSnapshot final : private juce::Timer
{
public:
    /** renderer must be fresh (position 0); endSample: the render stops after the block holding endSample - 1. */
    EditorSnapshot (VornikGougeProcessor& processor, OfflineRenderer& renderer, std::int64_t endSample);
    ~EditorSnapshot() override;

    /** Runs the message loop until the picture is taken; an invalid image when the render failed or
        was interrupted (Ctrl-C) on its way to the moment. JUCE's dispatch loop cannot be restarted
        once stopped, so a process can take one snapshot only. */
    juce::Image capture();

private:
    /** How much audio is rendered in step with the editor before the moment. */
    static constexpr double pacedSeconds = 0.5;

    void timerCallback() override;

    static constexpr int tickMs = 33;
    static constexpr int settleTicks = 4;

    VornikGougeProcessor& processor;
    OfflineRenderer& renderer;
    std::int64_t endSample;
    int samplesPerTick;
    int ticksAfterMoment = 0;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Image picture;
};
} // namespace gouge::render
