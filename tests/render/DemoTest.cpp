#include "demo/DemoSignals.h"
#include "demo/DemoSummary.h"
#include "engine/VornikGougeProcessor.h"
#include "report/CutMapPainter.h"
#include "run/OfflineRenderer.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace gouge::render
{
namespace
{
struct RenderedDemo
{
    DemoSignals signals = synthesiseDemo();
    CutHistory history;
    juce::AudioBuffer<float> output;

    RenderedDemo()
    {
        VornikGougeProcessor processor;
        output = renderWhole (processor, DemoSignals::sampleRate, AudioInputStereo (signals.bass),
                              AudioInputStereo (signals.kick), &history);
    }

    static juce::AudioBuffer<float> AudioInputStereo (const juce::AudioBuffer<float>& mono)
    {
        juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
        stereo.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
        stereo.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
        return stereo;
    }
};

const RenderedDemo& renderedDemo()
{
    static const RenderedDemo demo;
    return demo;
}
} // namespace

TEST (Demo, SignalsAreTheSameOnEveryRun)
{
    const auto first = synthesiseDemo();
    const auto second = synthesiseDemo();
    ASSERT_EQ (first.bass.getNumSamples(), (int)(DemoSignals::sampleRate * DemoSignals::lengthSeconds));

    for (int i = 0; i < first.bass.getNumSamples(); ++i)
    {
        ASSERT_EQ (first.bass.getSample (0, i), second.bass.getSample (0, i));
        ASSERT_EQ (first.kick.getSample (0, i), second.kick.getSample (0, i));
    }

    EXPECT_EQ (first.kickOnsets.size(), 12u);
    EXPECT_GT (first.bass.getMagnitude (0, 0, first.bass.getNumSamples()), 0.2f);
    EXPECT_LT (first.bass.getMagnitude (0, 0, first.bass.getNumSamples()), 1.0f);
    EXPECT_LT (first.kick.getMagnitude (0, 0, first.kick.getNumSamples()), 1.0f);
    // Between kicks the sidechain is silent: every cut there comes from the
    // kicks.
    EXPECT_EQ (first.kick.getMagnitude (0, (int)(0.25 * DemoSignals::sampleRate), (int)(0.7 * DemoSignals::sampleRate)),
               0.0f);
}

TEST (Demo, KickCutsTheLowBandsFarMoreThanTheRest)
{
    const auto& demo = renderedDemo();
    const auto summary = summariseDemo (demo.signals, demo.signals.bass, demo.output, demo.history);
    std::cout << summary.describe();

    // The demo is synthesised and rendered the same on every run and every kernel
    // path: these are the README's figures (rounded there to 0.1 dB), so a change
    // to what the plug-in does shows here.
    EXPECT_EQ (summary.numKicks, 12);
    EXPECT_EQ (summary.numLowBands, 9) << "the low bands are 25-137 Hz";
    EXPECT_NEAR (summary.lowBandsCutDb, 6.9f, 0.05f);
    EXPECT_NEAR (summary.upperBandsCutDb, 1.0f, 0.05f);
    EXPECT_NEAR (summary.bassDropWithKickDb, 5.7f, 0.05f);
    EXPECT_NEAR (summary.bassDropElsewhereDb, 1.4f, 0.05f);
    EXPECT_NEAR (summary.kickSoundingSeconds, 1.8, 0.05);
}

TEST (Demo, SummaryMeasuresWhatItNames)
{
    // Output = input at half the level while the kick sounds: a 6 dB drop there,
    // none elsewhere.
    const auto& demo = renderedDemo();
    auto halved = demo.signals.bass;
    for (int i = 0; i < halved.getNumSamples(); ++i)
        if (demo.signals.kickSoundsAt (i))
            halved.setSample (0, i, 0.5f * halved.getSample (0, i));

    CutHistory history{512 / DemoSignals::sampleRate, {}};
    for (int frame = 0; frame * 512 < halved.getNumSamples(); ++frame)
    {
        CutFrame cuts;
        if (demo.signals.kickSoundsAt (frame * 512 + 256))
            cuts.cutDb.fill (4.0f);
        history.frames.push_back (cuts);
    }

    const auto summary = summariseDemo (demo.signals, demo.signals.bass, halved, history);
    EXPECT_NEAR (summary.bassDropWithKickDb, 6.02f, 0.6f);
    EXPECT_NEAR (summary.bassDropElsewhereDb, 0.0f, 0.6f);
    EXPECT_FLOAT_EQ (summary.lowBandsCutDb, 4.0f);
    EXPECT_FLOAT_EQ (summary.upperBandsCutDb, 4.0f);
    EXPECT_NEAR (summary.kickSoundingSeconds, 12 * DemoSignals::kickSoundingSeconds, 0.01);
}

TEST (Demo, CutMapShowsTheKicksInTheLowBands)
{
    const auto& demo = renderedDemo();
    const auto columns = CutColumns::of (demo.history, CutMapPainter::mapArea().getWidth());
    const CutMapPainter painter (columns, 24.0f * 0.6f, "demo");
    const auto image = painter.paint();
    const auto map = CutMapPainter::mapArea();

    // At the first kick, 60 ms after its onset: the kick's band (72 Hz, band 5)
    // bright, the top band dark.
    const int x = map.getX() + juce::roundToInt (0.06 / demo.history.durationSeconds() * map.getWidth());
    const int rowHeight = map.getHeight() / 32;
    const auto kickBand = image.getPixelAt (x, map.getBottom() - 5 * rowHeight - rowHeight / 2);
    const auto topBand = image.getPixelAt (x, map.getY() + rowHeight / 2);
    const auto firstFrame = (size_t)(0.06 / demo.history.frameSeconds);

    EXPECT_GT (demo.history.frames[firstFrame].cutDb[5], 6.0f);
    EXPECT_GT (kickBand.getPerceivedBrightness(), topBand.getPerceivedBrightness() + 0.3f)
        << kickBand.toDisplayString (true) << " " << topBand.toDisplayString (true);
    EXPECT_LT (demo.history.frames[firstFrame].cutDb[31], 0.5f);
}

TEST (Demo, ExecutableWritesTheFolderAndPrintsTheSummary)
{
    const auto folder = test::freshOutputFolder ("demo");
    const auto run = test::runRenderer ({"--demo", folder.getFullPathName(), "--quiet"}, test::Capture::standardOutput);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    EXPECT_TRUE (run.output.contains ("average cut in the low bands")) << run.output;
    EXPECT_TRUE (run.output.contains ("while the kick sounds")) << run.output;
    EXPECT_EQ (test::fileNamesIn (folder),
               juce::StringArray ({"bass-ducked.wav", "bass.wav", "cut-map.png", "editor.png", "kick.wav"}));

    const auto cutMap = juce::ImageFileFormat::loadFrom (folder.getChildFile ("cut-map.png"));
    EXPECT_EQ (cutMap.getWidth(), CutMapPainter::imageWidth);
    EXPECT_EQ (cutMap.getHeight(), CutMapPainter::imageHeight);
    const auto editor = juce::ImageFileFormat::loadFrom (folder.getChildFile ("editor.png"));
    EXPECT_EQ (editor.getWidth(), 1000);
    EXPECT_EQ (editor.getHeight(), 560);

    double rate = 0.0;
    const auto ducked = test::readAudio (folder.getChildFile ("bass-ducked.wav"), &rate);
    EXPECT_EQ (rate, DemoSignals::sampleRate);
    EXPECT_EQ (ducked.getNumChannels(), 1);
    EXPECT_EQ (ducked.getNumSamples(), (int)(DemoSignals::sampleRate * DemoSignals::lengthSeconds));

    // The per-band summary of the same inputs: the kick's low bands cut, the top
    // bands do not.
    const auto statsFile = folder.getChildFile ("stats.csv");
    const auto statsRun = test::runRenderer ({"--main", folder.getChildFile ("bass.wav").getFullPathName(),
                                              "--sidechain", folder.getChildFile ("kick.wav").getFullPathName(),
                                              "--out", folder.getChildFile ("stats-out.wav").getFullPathName(),
                                              "--stats", statsFile.getFullPathName(), "--quiet"});
    ASSERT_EQ (statsRun.exitCode, 0) << statsRun.output;
    juce::StringArray rows;
    rows.addLines (statsFile.loadFileAsString().trimEnd());
    while (rows[0].startsWith ("#")) // what the render was, named before the table
        rows.remove (0);
    ASSERT_EQ (rows.size(), 33);
    EXPECT_EQ (rows[0], "band,centre_hz,mean_cut_db,largest_cut_db,share_over_1db");
    for (int band = 0; band < 32; ++band)
    {
        const auto cells = juce::StringArray::fromTokens (rows[band + 1], ",", {});
        ASSERT_EQ (cells.size(), 5) << rows[band + 1];
        EXPECT_EQ (cells[0].getIntValue(), band + 1);
        EXPECT_NEAR (cells[1].getDoubleValue(), gouge::bandCentreHz (band), 0.06);
        const double mean = cells[2].getDoubleValue(), largest = cells[3].getDoubleValue(),
                     share = cells[4].getDoubleValue();
        EXPECT_LE (mean, largest) << rows[band + 1];
        const float centre = gouge::bandCentreHz (band);
        if (centre > 45.0f && centre < 150.0f) // the kick's own bands: deep cuts
                                               // while it sounds, less between
        {
            EXPECT_GT (largest, 6.0) << rows[band + 1];
            EXPECT_GT (share, 0.05) << rows[band + 1];
            EXPECT_LT (share, 0.8) << rows[band + 1];
        }
        if (band >= 24) // above 2 kHz the kick has nothing
        {
            EXPECT_LT (largest, 0.5) << rows[band + 1];
            EXPECT_EQ (share, 0.0) << rows[band + 1];
        }
    }

    // A second run into the same folder needs --force, and then replaces the
    // files.
    const auto again = test::runRenderer ({"--demo", folder.getFullPathName(), "--quiet"});
    EXPECT_EQ (again.exitCode, 1);
    EXPECT_TRUE (again.output.contains ("--demo: '")) << again.output;
    EXPECT_TRUE (again.output.contains ("bass.wav' already exists")) << again.output;
    EXPECT_FALSE (again.output.contains ("--main")) << "an option the user never gave: " << again.output;
    const auto forced = test::runRenderer ({"--demo", folder.getFullPathName(), "--quiet", "--force"});
    EXPECT_EQ (forced.exitCode, 0) << forced.output;
}
} // namespace gouge::render
