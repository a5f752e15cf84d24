#pragma once

#include "display/GougeSpectrumDisplay.h"
#include "display/VornikLadderMeter.h"
#include "display/VornikVuArc.h"
#include "editor/FocusRing.h"
#include "editor/ParameterSlider.h"
#include "editor/SpaceOrEnterPresses.h"
#include "editor/TitleImages.h"
#include "editor/VornikTooltips.h"
#include "engine/DisplayFrame.h"
#include "style/VornikLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class VornikGougeProcessor;

/** The plug-in's window: eight knobs, the output fader and meters, the bypass
    switch, the spectrum display and the bilingual tips, refreshed every 33 ms. */
class VornikGougeEditor final : public juce::AudioProcessorEditor,
                                public gouge::DisplayFrameView,
                                private juce::Timer,
                                private juce::FocusChangeListener
{
public:
    explicit VornikGougeEditor (VornikGougeProcessor& processorToEdit);
    ~VornikGougeEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows one display frame: the display, the meters and the bypass light. The frequency limits
        come from the parameters. The timer shows the processor's frame every 33 ms; an offline
        render shows the frames it took. */
    void showFrame (const gouge::DisplayFrame& frame) override;

    /** Tab and Shift+Tab from the window itself enter the controls; every other key the editor leaves
        to the host (Space for play among them). */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The order Tab visits: Bypass, the display, the knobs row by row, the fader, the language switch. */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** The order a screen reader reads: the Tab order, with the help text after the knobs and the
        output meter after the fader. */
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    struct Knob
    {
        explicit Knob (juce::RangedAudioParameter& parameter)
            : slider (parameter)
        {
        }

        ParameterSlider slider;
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
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void showFocus();
    std::vector<juce::Component*> keyboardOrder();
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
    ParameterSlider outputSlider;
    juce::ToggleButton bypassButton;
    VornikLadderMeter ladderMeter;
    VornikVuArc vuArc;
    std::unique_ptr<SliderAttachment> outputAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment;
    SpaceOrEnterPresses buttonKeys;
    FocusRing focusRing;
    VornikTooltips tooltips;

    // Tests reach the layout rectangles and run one refresh tick through this.
    friend struct VornikGougeEditorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornikGougeEditor)
};
