// What gouge-render tells about the settings it rendered with: a factory preset chosen by name, the
// one warning when the frequency range holds no band, and the comment lines that open a --stats
// summary, from which the same render can be made again.
#include "support/RenderTestSupport.h"
#include "support/SameSamples.h"

#include "FactoryPresets.h"
#include "engine/dsp/BandGrid.h"

#include <gtest/gtest.h>

namespace gouge::render
{
namespace
{
constexpr double rate = 48000.0;

/** Loud white noise: every band of the sidechain carries level, so a band in range cuts. */
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples)
{
    juce::Random random (1234);
    return test::makeSignal (numChannels, numSamples,
                             [&random] (int, int) { return random.nextFloat() * 2.0f - 1.0f; });
}

struct Inputs
{
    juce::File main, sidechain;
};

Inputs writeInputs (const juce::File& folder, const juce::String& sidechainName = "noise.wav")
{
    Inputs inputs{folder.getChildFile ("bass.wav"), folder.getChildFile (sidechainName)};
    test::writeWav (inputs.main, test::makeBass (2, (int)rate, rate), rate);
    test::writeWav (inputs.sidechain, makeNoise (1, 22050), 44100.0);
    return inputs;
}

juce::StringArray renderArguments (const Inputs& inputs, const juce::File& out)
{
    return {"--main", inputs.main.getFullPathName(), "--sidechain", inputs.sidechain.getFullPathName(),
            "--out",  out.getFullPathName(),         "--quiet"};
}

/** A summary's comment lines and its table, apart. */
struct Summary
{
    juce::StringArray comments, table;
};

Summary readSummary (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString().trimEnd());
    Summary summary;
    for (const auto& line : lines)
        (line.startsWith ("#") && summary.table.isEmpty() ? summary.comments : summary.table).add (line);
    return summary;
}

std::vector<presets::FactoryPreset> factoryPresets()
{
    const auto list = presets::readFactoryPresets (juce::File (GOUGE_PRESET_DATA));
    EXPECT_TRUE (list.error.isEmpty()) << list.error;
    return list.presets;
}

void expectSameAudio (const juce::File& actual, const juce::File& expected)
{
    const auto expectedSamples = test::readAudio (expected);
    ASSERT_GT (expectedSamples.getNumSamples(), 0) << expected.getFullPathName();
    gouge::test::expectSameSamples (test::readAudio (actual), expectedSamples, expectedSamples.getNumChannels(), 0.0f,
                                    actual.getFileName());
}
} // namespace

TEST (RenderPreset, RendersAsItsValuesTypedOutAndRefusesAnUnknownName)
{
    const auto folder = test::freshOutputFolder ("preset");
    const auto inputs = writeInputs (folder);

    auto byPreset = renderArguments (inputs, folder.getChildFile ("preset.wav"));
    byPreset.addArray ({"--preset", "Kick Against Bass"});
    auto typedOut = renderArguments (inputs, folder.getChildFile ("typed.wav"));
    typedOut.addArray ({"--amount", "75", "--attack", "3", "--release", "110", "--high-freq", "500", "--smooth", "30"});
    for (const auto& arguments : {byPreset, typedOut})
    {
        const auto run = test::runRenderer (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
    }
    expectSameAudio (folder.getChildFile ("preset.wav"), folder.getChildFile ("typed.wav"));

    auto unknown = renderArguments (inputs, folder.getChildFile ("unknown.wav"));
    unknown.addArray ({"--preset", "Kick Against Everything"});
    const auto run = test::runRenderer (unknown);
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.output.startsWith ("gouge-render: --preset: 'Kick Against Everything' is not a factory preset"))
        << run.output;
    for (const auto& preset : factoryPresets())
        EXPECT_TRUE (run.output.contains (preset.name.quoted())) << run.output;
    EXPECT_FALSE (folder.getChildFile ("unknown.wav").exists());
}

TEST (RenderRangeWarning, OneLineExactlyWhenNoBandCanBeCut)
{
    const auto folder = test::freshOutputFolder ("range-warning");
    const auto inputs = writeInputs (folder);

    struct Case
    {
        juce::StringArray settings;
        float lowHz, highHz; // the range the settings come to
        const char* warning; // nullptr: none
    };
    const Case cases[] = {
        {{"--low-freq", "5000", "--high-freq", "500"},
         5000.0f,
         500.0f,
         "--low-freq 5000 Hz is above --high-freq 500 Hz: no band lies in the range, so nothing is cut"},
        {{"--low-freq", "4075", "--high-freq", "5000"},
         4075.0f,
         5000.0f,
         "no band's centre lies between --low-freq 4075 Hz and --high-freq 5000 Hz (the nearest are 4.1 kHz and "
         "5.0 kHz), so nothing is cut"},
        {{"--low-freq", "4074", "--high-freq", "5000"}, 4074.0f, 5000.0f, nullptr}, // the 4074.4 Hz band is in
        {{}, 20.0f, 20000.0f, nullptr},
        // The range a preset leaves after the options typed: "Kick Against Bass" stops at 500 Hz.
        {{"--preset", "Kick Against Bass", "--low-freq", "600"},
         600.0f,
         500.0f,
         "--low-freq 600 Hz is above --high-freq 500 Hz: no band lies in the range, so nothing is cut"},
    };

    for (const auto& [settings, lowHz, highHz, warning] : cases)
    {
        const auto what = settings.joinIntoString (" ");
        const auto stats = folder.getChildFile ("stats.csv");
        auto arguments = renderArguments (inputs, folder.getChildFile ("out.wav"));
        arguments.addArray ({"--force", "--amount", "100", "--stats", stats.getFullPathName()});
        arguments.addArray (settings);
        const auto run = test::runRenderer (arguments);
        ASSERT_EQ (run.exitCode, 0) << what << ": " << run.output;

        if (warning == nullptr)
            EXPECT_FALSE (run.output.contains ("warning")) << what << ": " << run.output;
        else
            EXPECT_EQ (test::normaliseLineEnds (run.output), juce::String ("gouge-render: warning: ") + warning + "\n")
                << what;

        // The warning tells the truth: a band cuts exactly when the range holds its centre.
        const auto table = readSummary (stats).table;
        ASSERT_EQ (table.size(), 33) << what;
        for (int band = 0; band < gouge::numBands; ++band)
        {
            const auto largestCut = juce::StringArray::fromTokens (table[band + 1], ",", {})[3].getDoubleValue();
            EXPECT_EQ (largestCut > 0.0, gouge::isInCutRange (gouge::bandCentreHz (band), lowHz, highHz))
                << what << ": " << table[band + 1];
        }
    }
}

TEST (RenderSummary, OpensWithTheBuildTheFilesAndSettingsThatRenderItAgain)
{
    const auto folder = test::freshOutputFolder ("summary-provenance");
    const auto inputs = writeInputs (folder);
    const auto first = folder.getChildFile ("first.csv");
    auto arguments = renderArguments (inputs, folder.getChildFile ("first.wav"));
    arguments.addArray (
        {"--preset", "voice against pad", "--amount", "50", "--pre-roll", "100", "--stats", first.getFullPathName()});
    const auto run = test::runRenderer (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto summary = readSummary (first);
    ASSERT_EQ (summary.comments.size(), 5) << summary.comments.joinIntoString ("\n");
    const juce::String version (GOUGE_PROJECT_VERSION);
    EXPECT_TRUE (
        summary.comments[0].startsWith ("# gouge-render " + version + ", Vornik Gouge " + version + ", commit "))
        << summary.comments[0];
    EXPECT_EQ (summary.comments[1],
               "# main: '" + inputs.main.getFullPathName() + "', 48000 samples at 48000 Hz (1 s), 2 channels");
    EXPECT_EQ (summary.comments[2], "# sidechain: '" + inputs.sidechain.getFullPathName() +
                                        "', 22050 samples at 44100 Hz (0.5 s), 1 channel");
    EXPECT_EQ (summary.comments[3], "# preset: Voice Against Pad");
    EXPECT_EQ (summary.comments[4], "# settings: --amount 50 --sc-gain 0 --attack 20 --release 350 --low-freq 150 "
                                    "--high-freq 8000 --smooth 60 --mix 100 --output 0 --pre-roll 100");
    ASSERT_FALSE (summary.table.isEmpty());
    EXPECT_EQ (summary.table[0], "band,centre_hz,mean_cut_db,largest_cut_db,share_over_1db");

    // The settings line, typed back without the preset, gives the same audio and the same table.
    const auto again = folder.getChildFile ("again.csv");
    auto repeat = renderArguments (inputs, folder.getChildFile ("again.wav"));
    repeat.addArray (
        juce::StringArray::fromTokens (summary.comments[4].fromFirstOccurrenceOf (": ", false, false), " ", {}));
    repeat.addArray ({"--stats", again.getFullPathName()});
    const auto repeatRun = test::runRenderer (repeat);
    ASSERT_EQ (repeatRun.exitCode, 0) << repeatRun.output;
    expectSameAudio (folder.getChildFile ("again.wav"), folder.getChildFile ("first.wav"));
    const auto repeated = readSummary (again);
    EXPECT_EQ (repeated.table, summary.table);
    EXPECT_EQ (repeated.comments[3], "# preset: none");
    EXPECT_EQ (repeated.comments[4], summary.comments[4]);
}

TEST (RenderSummary, AFileNameWithALineBreakStaysOnItsCommentLineAndBypassIsNamed)
{
    const auto folder = test::freshOutputFolder ("summary-line-break");
    const auto inputs = writeInputs (folder, "kick\nsecond line.wav");
    const auto stats = folder.getChildFile ("stats.csv");
    auto arguments = renderArguments (inputs, folder.getChildFile ("out.wav"));
    arguments.addArray ({"--stats", stats.getFullPathName(), "--bypass"});
    const auto run = test::runRenderer (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto summary = readSummary (stats);
    ASSERT_EQ (summary.comments.size(), 5) << summary.comments.joinIntoString ("\n");
    EXPECT_TRUE (summary.comments[2].contains ("kick\\x0Asecond line.wav")) << summary.comments[2];
    EXPECT_TRUE (summary.comments[4].endsWith (" --output 0 --bypass --pre-roll 0")) << summary.comments[4];
    EXPECT_EQ (summary.table[0], "band,centre_hz,mean_cut_db,largest_cut_db,share_over_1db");
}
} // namespace gouge::render
