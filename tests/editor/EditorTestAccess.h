#pragma once

// The seam through which the editor tests read the layout rectangles and run one
// refresh tick without waiting for the timer.

#include "editor/VornikGougeEditor.h"
#include "engine/VornikGougeProcessor.h"

struct VornikGougeEditorTestAccess
{
    static juce::Rectangle<int> headerArea (const VornikGougeEditor& editor) { return editor.headerArea; }
    static juce::Rectangle<int> displayPanel (const VornikGougeEditor& editor) { return editor.displayPanel; }
    static juce::Rectangle<int> knobPanel (const VornikGougeEditor& editor) { return editor.knobPanel; }
    static juce::Rectangle<int> outputPanel (const VornikGougeEditor& editor) { return editor.outputPanel; }
    static juce::Rectangle<int> titleArea (const VornikGougeEditor& editor) { return editor.titleArea; }

    static const juce::Image& wordmarkImage (VornikGougeEditor& editor) { return editor.titleImages.getWordmark(); }
    static const juce::Image& dogImage (VornikGougeEditor& editor) { return editor.titleImages.getDog(); }

    static GougeSpectrumDisplay& display (VornikGougeEditor& editor) { return editor.spectrumDisplay; }
    static VornikLadderMeter& ladderMeter (VornikGougeEditor& editor) { return editor.ladderMeter; }
    static VornikVuArc& vuArc (VornikGougeEditor& editor) { return editor.vuArc; }
    static juce::ToggleButton& bypassButton (VornikGougeEditor& editor) { return editor.bypassButton; }
    static juce::Slider& outputSlider (VornikGougeEditor& editor) { return editor.outputSlider; }
    static juce::Label& helpLabel (VornikGougeEditor& editor) { return editor.helpLabel; }
    static juce::Label& outputLabel (VornikGougeEditor& editor) { return editor.outputLabel; }
    static VornikTooltips& tooltips (VornikGougeEditor& editor) { return editor.tooltips; }
    static FocusRing& focusRing (VornikGougeEditor& editor) { return editor.focusRing; }
    static bool isTimerRunning (const VornikGougeEditor& editor) { return editor.isTimerRunning(); }
    static int timerInterval (const VornikGougeEditor& editor) { return editor.getTimerInterval(); }

    /** The eight knobs in declaration order, with the parameter each one binds. */
    struct KnobView
    {
        const char* parameterId;
        juce::Slider& slider;
        juce::Label& caption;
    };

    static std::vector<KnobView> knobs (VornikGougeEditor& editor)
    {
        return {{"amount", editor.amountKnob.slider, editor.amountKnob.caption},
                {"scGain", editor.scGainKnob.slider, editor.scGainKnob.caption},
                {"attack", editor.attackKnob.slider, editor.attackKnob.caption},
                {"release", editor.releaseKnob.slider, editor.releaseKnob.caption},
                {"smooth", editor.smoothKnob.slider, editor.smoothKnob.caption},
                {"mix", editor.mixKnob.slider, editor.mixKnob.caption},
                {"lowFreq", editor.lowFreqKnob.slider, editor.lowFreqKnob.caption},
                {"highFreq", editor.highFreqKnob.slider, editor.highFreqKnob.caption}};
    }

    static juce::Slider& knobFor (VornikGougeEditor& editor, const juce::String& parameterId)
    {
        for (auto& knob : knobs (editor))
            if (parameterId == knob.parameterId)
                return knob.slider;

        return editor.outputSlider;
    }

    static void tick (VornikGougeEditor& editor) { editor.timerCallback(); }
    static void paintBackground (VornikGougeEditor& editor, juce::Graphics& g) { editor.paintBackground (g); }
    static void stopTimer (VornikGougeEditor& editor) { editor.stopTimer(); }
};
