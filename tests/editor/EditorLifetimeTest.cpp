#include "EditorTestAccess.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
using Access = VornikGougeEditorTestAccess;

/** Runs processBlock on its own thread, as a host's audio thread does, until stopped. */
class AudioThread
{
public:
    explicit AudioThread (VornikGougeProcessor& processorToRun)
        : processor (processorToRun)
    {
        thread = std::thread (
            [this]
            {
                juce::AudioBuffer<float> buffer (4, 128);
                juce::MidiBuffer midi;
                juce::Random random (3);

                while (! stopRequested.load())
                {
                    for (int channel = 0; channel < 4; ++channel)
                        for (int sample = 0; sample < 128; ++sample)
                            buffer.setSample (channel, sample, 0.5f * (random.nextFloat() - 0.5f));

                    processor.processBlock (buffer, midi);
                    blocks.fetch_add (1);
                    std::this_thread::yield();
                }
            });
    }

    ~AudioThread()
    {
        stopRequested.store (true);
        thread.join();
    }

    std::atomic<int> blocks{0};

private:
    VornikGougeProcessor& processor;
    std::atomic<bool> stopRequested{false};
    std::thread thread;
};
} // namespace

TEST (EditorLifetime, OpeningAndClosingTwoHundredTimesWhileAudioRuns)
{
    editortest::ScopedSettingsFolder settings;
    VornikGougeProcessor processor;
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 128);

    AudioThread audio (processor);

    for (int round = 0; round < 200; ++round)
    {
        auto editor = std::make_unique<VornikGougeEditor> (processor);

        // Every other editor lives in a real window; every tenth lives long enough for its timer to fire.
        if (round % 2 == 0)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        editortest::pumpMessages (round % 10 == 0 ? 40 : 1);
        Access::tick (*editor);
        editor.reset();
    }

    editortest::pumpMessages (50);
    EXPECT_GT (audio.blocks.load(), 0);
}

TEST (EditorLifetime, AnEditorOpenedBeforePrepareShowsTheRestingState)
{
    editortest::ScopedSettingsFolder settings;
    VornikGougeProcessor processor;
    auto editor = std::make_unique<VornikGougeEditor> (processor);
    editor->addToDesktop (0);
    editor->setVisible (true);

    editortest::pumpMessages (80);
    Access::tick (*editor);

    const auto& display = Access::display (*editor);
    EXPECT_FALSE (display.sidechainActive);
    for (size_t band = 0; band < 32; ++band)
        EXPECT_EQ (display.bandCutDb[band], 0.0f) << band;
    EXPECT_EQ (Access::ladderMeter (*editor).meterLevelDb, -100.0f);
    EXPECT_EQ (Access::vuArc (*editor).meterLevelDb, -100.0f);

    // Preparing and running afterwards reaches the already open editor.
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (1, 3, 0.25f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    Access::tick (*editor);
    EXPECT_NEAR (Access::vuArc (*editor).meterLevelDb, 20.0f * std::log10 (0.25f), 0.01f);
    editor.reset();
}
