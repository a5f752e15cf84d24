#include "EditorTestAccess.h"
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"
#include "support/SidechainToneBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

namespace
{
using Access = VornikGougeEditorTestAccess;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

class EditorRefreshTest : public editortest::OpenEditor
{
protected:
    EditorRefreshTest()
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        EXPECT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Runs blocks of quiet main noise and a loud 200 Hz sidechain tone (silent sidechain when asked),
        going on from the last block of this test. */
    void runBlocks (int numBlocks, bool sidechainSounds = true)
    {
        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < numBlocks; ++block)
        {
            signal.fillNext (buffer, sidechainSounds);
            processor.processBlock (buffer, midi);
        }
    }

    void expectDisplayShowsTheSnapshot()
    {
        auto& display = Access::display (*editor);
        for (size_t band = 0; band < 32; ++band)
        {
            EXPECT_EQ (display.bandLevelDb[band], processor.bandLevelDb[band].load()) << band;
            EXPECT_EQ (display.bandCutDb[band], processor.bandCutDb[band].load()) << band;
        }
        EXPECT_EQ (display.sidechainActive, processor.sidechainActive.load());
        EXPECT_EQ (Access::ladderMeter (*editor).meterLevelDb, processor.outputPeakDb.load());
        EXPECT_EQ (Access::vuArc (*editor).meterLevelDb, processor.outputPeakDb.load());
    }

    gouge::test::SidechainToneBlocks signal{sampleRate, 200.0, 0.8f, 0.1f, 7};
};

float largestCut (const GougeSpectrumDisplay& display)
{
    return *std::max_element (std::begin (display.bandCutDb), std::end (display.bandCutDb));
}
} // namespace

TEST_F (EditorRefreshTest, TheTimerRunsEvery33Milliseconds)
{
    EXPECT_TRUE (Access::isTimerRunning (*editor));
    EXPECT_EQ (Access::timerInterval (*editor), 33);
}

TEST_F (EditorRefreshTest, OneTickBringsTheDisplayAndBothMetersUpToDate)
{
    setParameter (ParameterIds::lowFreq, 150.0f);
    setParameter (ParameterIds::highFreq, 3000.0f);
    runBlocks (40);
    ASSERT_TRUE (processor.sidechainActive.load());
    float largestSnapshotCut = 0.0f;
    for (const auto& cut : processor.bandCutDb)
        largestSnapshotCut = std::max (largestSnapshotCut, cut.load());
    ASSERT_GT (largestSnapshotCut, 1.0f) << "the 200 Hz tone should be cut";

    auto& display = Access::display (*editor);
    EXPECT_FALSE (display.sidechainActive);

    Access::tick (*editor);

    expectDisplayShowsTheSnapshot();
    EXPECT_GT (largestCut (display), 1.0f);
    EXPECT_GT (Access::ladderMeter (*editor).meterLevelDb, -100.0f);
    // Each frequency limit in its own field.
    EXPECT_EQ (display.lowFreqHz, 150.0f);
    EXPECT_EQ (display.highFreqHz, 3000.0f);

    setParameter (ParameterIds::lowFreq, 900.0f);
    setParameter (ParameterIds::highFreq, 12000.0f);
    Access::tick (*editor);
    EXPECT_EQ (display.lowFreqHz, 900.0f);
    EXPECT_EQ (display.highFreqHz, 12000.0f);
}

TEST_F (EditorRefreshTest, TheRunningTimerRefreshesWithoutHelp)
{
    runBlocks (40);
    ASSERT_TRUE (editortest::pumpMessagesUntil ([this] { return Access::display (*editor).sidechainActive; }))
        << "the editor's timer never ticked";
    expectDisplayShowsTheSnapshot();
}

TEST_F (EditorRefreshTest, WithBypassOnTheShownCutsFallToZero)
{
    runBlocks (40);
    Access::tick (*editor);
    ASSERT_GT (largestCut (Access::display (*editor)), 1.0f);

    Access::bypassButton (*editor).setToggleState (true, juce::sendNotificationSync);
    runBlocks (1);
    Access::tick (*editor);

    EXPECT_EQ (largestCut (Access::display (*editor)), 0.0f);
    expectDisplayShowsTheSnapshot();
}

TEST_F (EditorRefreshTest, WithoutASidechainTheFirstTickShowsTheNoSidechainStateAndTheMetersFollowTheOutput)
{
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (sampleRate, blockSize);
    Access::display (*editor).sidechainActive = true;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 10, 0.5f);
    processor.processBlock (buffer, midi);
    Access::tick (*editor);

    EXPECT_FALSE (Access::display (*editor).sidechainActive);
    EXPECT_NEAR (Access::ladderMeter (*editor).meterLevelDb, 20.0f * std::log10 (0.5f), 0.01f);
    expectDisplayShowsTheSnapshot();
}

TEST_F (EditorRefreshTest, ATickRepaintsTheLiveViewsButNotTheWindow)
{
    editor->addToDesktop (0);
    editor->setVisible (true);
    editortest::pumpMessages (60);

    struct PaintSpy final : juce::Component
    {
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    // A transparent spy over the knob panel sees a repaint of that region only when the window repaints there.
    PaintSpy knobPanelSpy;
    knobPanelSpy.setInterceptsMouseClicks (false, false);
    editor->addAndMakeVisible (knobPanelSpy);
    knobPanelSpy.setBounds (VornikGougeEditorTestAccess::knobPanel (*editor));
    editortest::pumpMessages (60);
    Access::stopTimer (*editor);
    editor->getPeer()->performAnyPendingRepaintsNow();
    ASSERT_GT (knobPanelSpy.paints, 0) << "the spy paints when its region is repainted";
    knobPanelSpy.paints = 0;

    Access::tick (*editor);
    editor->getPeer()->performAnyPendingRepaintsNow();

    EXPECT_EQ (knobPanelSpy.paints, 0);
    editor->removeChildComponent (&knobPanelSpy);
    editor->removeFromDesktop();
}

TEST_F (EditorRefreshTest, ATickRepaintsTheDisplayAndMetersOnlyWhenTheirSnapshotChanged)
{
    editor->addToDesktop (0);
    editor->setVisible (true);
    runBlocks (40);
    editortest::pumpMessages (60);
    Access::stopTimer (*editor);
    editor->getPeer()->performAnyPendingRepaintsNow();

    struct PaintSpy final : juce::Component
    {
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    // Transparent spies over each view see a repaint of that view's region.
    PaintSpy displaySpy, ladderSpy, vuSpy;
    const std::pair<PaintSpy*, juce::Component*> spiedViews[] = {{&displaySpy, &Access::display (*editor)},
                                                                 {&ladderSpy, &Access::ladderMeter (*editor)},
                                                                 {&vuSpy, &Access::vuArc (*editor)}};
    for (auto [spy, view] : spiedViews)
    {
        spy->setInterceptsMouseClicks (false, false);
        editor->addAndMakeVisible (*spy);
        spy->setBounds (editor->getLocalArea (view->getParentComponent(), view->getBounds()));
    }

    // A control spy over the knob panel tells a repaint of the whole window (a late exposure event
    // from the X server) from one the tick asked for.
    PaintSpy controlSpy;
    controlSpy.setInterceptsMouseClicks (false, false);
    editor->addAndMakeVisible (controlSpy);
    controlSpy.setBounds (Access::knobPanel (*editor));

    const auto repaintsAfterATick = [&]
    {
        for (auto* spy : {&displaySpy, &ladderSpy, &vuSpy, &controlSpy})
            spy->paints = 0;

        Access::tick (*editor);
        // Pumping lets the window finish its previous frame before it paints the next one.
        editortest::pumpMessages (80);
        editor->getPeer()->performAnyPendingRepaintsNow();
        return std::tuple (displaySpy.paints, ladderSpy.paints, vuSpy.paints);
    };

    repaintsAfterATick();

    // An unchanged snapshot stays unchanged, so a tick seen through a whole-window repaint is run again.
    auto unchangedTickRepaints = repaintsAfterATick();
    for (int attempt = 0; attempt < 5 && controlSpy.paints > 0; ++attempt)
        unchangedTickRepaints = repaintsAfterATick();

    ASSERT_EQ (controlSpy.paints, 0) << "every tick was seen through a whole-window repaint";
    EXPECT_EQ (unchangedTickRepaints, std::tuple (0, 0, 0)) << "an unchanged snapshot repaints nothing";

    struct StepAfterNewBlocks
    {
        std::tuple<int, int, int> paints;
        int litBefore = 0, litAfter = 0;
    };
    const auto stepAfterNewBlocks = [&]
    {
        StepAfterNewBlocks step;
        runBlocks (4);
        step.litBefore = VornikLadderMeter::litSegmentCount (Access::ladderMeter (*editor).meterLevelDb);
        step.paints = repaintsAfterATick();
        step.litAfter = VornikLadderMeter::litSegmentCount (Access::ladderMeter (*editor).meterLevelDb);
        return step;
    };

    auto step = stepAfterNewBlocks();
    EXPECT_GT (std::get<0> (step.paints), 0);
    EXPECT_GT (std::get<2> (step.paints), 0);
    expectDisplayShowsTheSnapshot();

    // The ladder repaints when a segment lights up or goes out, not for a move within its 3 dB step.
    // A step seen through a whole-window repaint cannot show that, so it is run again with new blocks.
    for (int attempt = 0; attempt < 5 && controlSpy.paints > 0; ++attempt)
        step = stepAfterNewBlocks();
    ASSERT_EQ (controlSpy.paints, 0) << "every step was seen through a whole-window repaint";
    EXPECT_EQ (std::get<1> (step.paints) > 0, step.litAfter != step.litBefore)
        << step.litBefore << " to " << step.litAfter << " lit segments";

    // A frequency limit alone changes what the display shades, so it repaints the display.
    setParameter (ParameterIds::lowFreq, 700.0f);
    EXPECT_GT (std::get<0> (repaintsAfterATick()), 0);

    for (auto* spy : {&displaySpy, &ladderSpy, &vuSpy, &controlSpy})
        editor->removeChildComponent (spy);
    editor->removeFromDesktop();
}
