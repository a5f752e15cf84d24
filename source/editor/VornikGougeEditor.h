#pragma once

#include "display/GougeSpectrumDisplay.h"
#include "display/VornikLadderMeter.h"
#include "display/VornikVuArc.h"
#include "editor/TitleImages.h"
#include "editor/VornikTooltips.h"
#include "style/VornikLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class VornikGougeProcessor;

/** The plug-in's window: eight knobs, the output fader and meters, the bypass
    switch, the spectrum display and the bilingual tips, refreshed every 33 ms. */
class VornikGougeEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit VornikGougeEditor (VornikGougeProcessor& processorToEdit);
    ~VornikGougeEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    struct Knob
    {
        juce::Slider slider;
        juce::Label caption;
        std::unique_ptr<SliderAttachment> attachment;
    };

    /** Which knob shows which parameter, and its cell (row, column) in the knob grid, in set-up order;
        the caption and the tip come from the parameter table. */
    struct KnobCell
    {
        Knob& knob;
        const char* parameterId;
        int row, column;
    };
    std::array<KnobCell, 8> knobCells() noexcept;

    void timerCallback() override;
    void setupKnob (Knob& knob, const char* parameterId, const juce::String& captionText);
    void registerTips();
    void paintBackground (juce::Graphics& g);
    bool isBackgroundCacheStale (float scale) const;
    void paintTitleRow (juce::Graphics& g);
    void paintFooter (juce::Graphics& g) const;

    VornikGougeProcessor& processorRef;
    VornikLookAndFeel editorLookAndFeel;
    TitleImages titleImages;

    juce::Rectangle<int> headerArea;
    juce::Rectangle<int> displayPanel;
    juce::Rectangle<int> knobPanel;
    juce::Rectangle<int> outputPanel;
    juce::Rectangle<int> titleArea;

    // Everything paint draws, rendered once per size, scale and accent: the live views
    // repaint about 30 times a second and each repaint would otherwise redraw the
    // window's gradients beneath them.
    juce::Image backgroundCache;
    float backgroundCacheScale = 0.0f;
    juce::Colour backgroundCacheAccent, backgroundCacheAccentDeep;

    GougeSpectrumDisplay spectrumDisplay;
    Knob amountKnob, scGainKnob, attackKnob, releaseKnob, smoothKnob, mixKnob, lowFreqKnob, highFreqKnob;
    juce::Label helpLabel;
    juce::Label outputLabel;
    juce::Slider outputSlider;
    juce::ToggleButton bypassButton;
    VornikLadderMeter ladderMeter;
    VornikVuArc vuArc;
    std::unique_ptr<SliderAttachment> outputAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment;
    VornikTooltips tooltips;

    // Tests reach the layout rectangles and run one refresh tick through this.
    friend struct VornikGougeEditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornikGougeEditor)
};
