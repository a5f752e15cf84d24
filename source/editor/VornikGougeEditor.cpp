#include "VornikGougeEditor.h"

#include "engine/VornikGougeProcessor.h"

VornikGougeEditor::VornikGougeEditor (VornikGougeProcessor& processor)
    : AudioProcessorEditor (processor), processorRef (processor)
{
    setSize (1000, 560);
}

VornikGougeEditor::~VornikGougeEditor() = default;

void VornikGougeEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff06070d));
}

void VornikGougeEditor::resized() {}
