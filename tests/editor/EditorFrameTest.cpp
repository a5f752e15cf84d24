// The editor's timer shows the processor's display frame; an offline render shows frames it took
// earlier. Both must draw the same picture of the same moment.
#include "EditorTestAccess.h"
#include "EditorTestSupport.h"

#include "engine/ParameterIds.h"
#include "support/SidechainToneBlocks.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Access = VornikGougeEditorTestAccess;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** A processor fed blocks of a sidechain tone over quiet noise, with its own editor (timer stopped). */
struct PlayedProcessor
{
    PlayedProcessor()
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        EXPECT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (sampleRate, blockSize);
        Access::stopTimer (*editor);
    }

    void runBlocks (int numBlocks, bool sidechainSounds)
    {
        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < numBlocks; ++block)
        {
            signal.fillNext (buffer, sidechainSounds);
            processor.processBlock (buffer, midi);
        }
    }

    juce::Image picture()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        return image;
    }

    VornikGougeProcessor processor;
    std::unique_ptr<VornikGougeEditor> editor = std::make_unique<VornikGougeEditor> (processor);
    gouge::test::SidechainToneBlocks signal{sampleRate, 200.0, 0.8f, 0.1f, 7};
};

/** Pixels that differ, leaving out the bypass switch (its REC light pulses with the clock). */
int pixelsThatDiffer (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> leftOut)
{
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! leftOut.contains (x, y))
                different += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return different;
}
} // namespace

TEST (EditorFrames, AFrameShownLaterDrawsWhatTheTimerDrewAtItsMoment)
{
    // Two processors play the same blocks. One editor refreshes by its timer's path at each moment;
    // the other is shown the frame its processor gave at that moment only after more blocks have
    // played (as a render shows its frames after the render): both draw the same picture.
    editortest::ScopedSettingsFolder settings;
    PlayedProcessor byTimer, byFrame;
    for (auto* played : {&byTimer, &byFrame})
    {
        gouge::test::setParameter (played->processor, ParameterIds::lowFreq, 150.0f);
        gouge::test::setParameter (played->processor, ParameterIds::highFreq, 3000.0f);
    }
    const auto leftOut = Access::bypassButton (*byTimer.editor).getBoundsInParent();

    const struct
    {
        int blocks;
        bool sidechainSounds;
    } moments[] = {{40, true}, {3, false}, {1, true}, {60, false}, {25, true}};

    juce::Image previous;
    for (const auto& [blocks, sidechainSounds] : moments)
    {
        SCOPED_TRACE (blocks);
        for (auto* played : {&byTimer, &byFrame})
            played->runBlocks (blocks, sidechainSounds);

        Access::tick (*byTimer.editor);
        const auto frame = byFrame.processor.takeDisplayFrame (1234);
        EXPECT_EQ (frame.samplePosition, 1234);

        // What plays after the moment changes the processor, not the frame taken.
        for (auto* played : {&byTimer, &byFrame})
            played->runBlocks (7, ! sidechainSounds);
        byFrame.editor->showFrame (frame);

        const auto picture = byTimer.picture();
        EXPECT_EQ (pixelsThatDiffer (picture, byFrame.picture(), leftOut), 0);
        if (previous.isValid())
        {
            EXPECT_GT (pixelsThatDiffer (picture, previous, leftOut), 0) << "the moments draw the same picture";
        }
        previous = picture;
    }
}
