#include "report/EditorSnapshot.h"

#include "base/Interruption.h"
#include "engine/VornikGougeProcessor.h"

namespace gouge::render
{
namespace
{
constexpr int defaultEditorWidth = 1000;
constexpr int defaultEditorHeight = 560;
} // namespace

EditorSnapshot::EditorSnapshot (VornikGougeProcessor& processorToShow, OfflineRenderer& rendererToDrive,
                                std::int64_t momentEnd)
    : processor (processorToShow)
    , renderer (rendererToDrive)
    , endSample (juce::jlimit ((std::int64_t)1, rendererToDrive.getLength(), momentEnd))
    , samplesPerTick (juce::jmax (1, (int)(processorToShow.getSampleRate() * tickMs / 1000.0)))
{
}

EditorSnapshot::~EditorSnapshot()
{
    stopTimer();
    editor.reset();
}

juce::Image EditorSnapshot::capture()
{
    // Up to shortly before the moment the replay runs here, where Ctrl-C can stop it (hours, at worst).
    const auto pacedStart = endSample - (std::int64_t) (pacedSeconds * processor.getSampleRate());
    while (renderer.getPosition() < pacedStart && renderer.renderNextBlock())
        if (InterruptionWatch::caughtSignal() != 0)
            return {};

    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return {};

    if (editor->getWidth() <= 0 || editor->getHeight() <= 0)
        editor->setSize (defaultEditorWidth, defaultEditorHeight);

    editor->setVisible (true);
    startTimer (tickMs);
    juce::MessageManager::getInstance()->runDispatchLoop();
    return picture;
}

void EditorSnapshot::timerCallback()
{
    if (renderer.getPosition() < endSample)
    {
        renderer.renderUntil (juce::jmin (endSample, renderer.getPosition() + samplesPerTick));
        if (! renderer.hasFailed())
            return;
    }

    // A few more ticks let the editor's own timer copy the final values.
    if (++ticksAfterMoment < settleTicks)
        return;

    stopTimer();
    // Painted by JUCE's software renderer, as createComponentSnapshot does but into a software image
    // rather than the system's (Direct2D on Windows): the same picture on every system.
    picture = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    editor->paintEntireComponent (g, true);
    juce::MessageManager::getInstance()->stopDispatchLoop();
}
} // namespace gouge::render
