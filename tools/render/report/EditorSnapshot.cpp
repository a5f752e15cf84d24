#include "report/EditorSnapshot.h"

#include "engine/VornikGougeProcessor.h"

namespace gouge::render
{
namespace
{
constexpr int defaultEditorWidth = 1000;
constexpr int defaultEditorHeight = 560;
} // namespace

EditorSnapshot::EditorSnapshot (VornikGougeProcessor& processorToShow)
    : processor (processorToShow)
{
}

EditorSnapshot::~EditorSnapshot() { editor.reset(); }

juce::Image EditorSnapshot::capture (const std::vector<gouge::DisplayFrame>& frames)
{
    auto* made = processor.createEditorIfNeeded();
    editor.reset (made);
    auto* view = dynamic_cast<gouge::DisplayFrameView*> (made);
    if (editor == nullptr || view == nullptr)
        return {};

    if (editor->getWidth() <= 0 || editor->getHeight() <= 0)
        editor->setSize (defaultEditorWidth, defaultEditorHeight);

    editor->setVisible (true);
    for (const auto& frame : frames)
        view->showFrame (frame);

    // Painted by JUCE's software renderer, as createComponentSnapshot does but into a software image
    // rather than the system's (Direct2D on Windows): the same picture on every system.
    juce::Image picture (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    editor->paintEntireComponent (g, true);
    return picture;
}
} // namespace gouge::render
