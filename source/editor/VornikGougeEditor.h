#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VornikGougeProcessor;

/** The plug-in's window. */
class VornikGougeEditor final : public juce::AudioProcessorEditor
{
public:
    explicit VornikGougeEditor (VornikGougeProcessor& processor);
    ~VornikGougeEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    VornikGougeProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornikGougeEditor)
};
