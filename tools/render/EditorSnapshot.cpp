#include "EditorSnapshot.h"

#include "engine/VornikGougeProcessor.h"

namespace gouge::render
{
namespace
{
constexpr int defaultEditorWidth = 1000;
constexpr int defaultEditorHeight = 560;
} // namespace

EditorSnapshot::EditorSnapshot (VornikGougeProcessor& processorToShow, OfflineRenderer& rendererToDrive, int momentEnd)
    : processor (processorToShow)
    , renderer (rendererToDrive)
    , scratchOutput (2, rendererToDrive.getLength())
    , endSample (juce::jlimit (1, rendererToDrive.getLength(), momentEnd))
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
    const auto pacedStart = endSample - (int)(pacedSeconds * processor.getSampleRate());
    renderer.renderUntil (scratchOutput, pacedStart);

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
        renderer.renderUntil (scratchOutput, juce::jmin (endSample, renderer.getPosition() + samplesPerTick));
        return;
    }

    // A few more ticks let the editor's own timer copy the final values.
    if (++ticksAfterMoment < settleTicks)
        return;

    stopTimer();
    picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    juce::MessageManager::getInstance()->stopDispatchLoop();
}
} // namespace gouge::render
