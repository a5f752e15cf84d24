// Every way a run can be asked to do something impossible: one clear line on standard
// error, a non-zero exit status, and the output folder left exactly as it was.
#include "cli/RenderOptions.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#if JUCE_LINUX || JUCE_MAC
#include <sys/stat.h>
#endif

namespace gouge::render
{
namespace
{
constexpr double rate = 48000.0;

class BadInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder per test: CTest may run two of them at once (ctest -j).
        folder = test::freshOutputFolder (juce::String ("bad-input/") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        test::writeWav (file ("main.wav"), test::makeBass (2, 4800, rate), rate);
        test::writeWav (file ("kick.wav"), test::makeKicks (1, 4800, rate), rate);
        test::writeWav (file ("three.wav"), test::makeBass (3, 4800, rate), rate);
        test::writeWav (file ("no-samples.wav"), juce::AudioBuffer<float> (2, 0), rate);
        file ("notes.wav").replaceWithText ("these are not samples\n");
        file ("empty.wav").create();
        file ("existing.wav").replaceWithText ("keep me");
        file ("folder.wav").createDirectory();
        file ("out-folder").createDirectory();
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    /** Runs with the arguments and checks the message, the exit status, and that nothing was written. */
    void expectRefused (const juce::StringArray& arguments, const juce::String& message, int exitCode,
                        bool asNobody = false)
    {
        const auto before = test::fileNamesIn (folder);
        const auto outBefore = test::fileNamesIn (file ("out-folder"));
        const auto run = test::runRenderer (arguments, test::Capture::standardError, asNobody);
        const auto context = arguments.joinIntoString (" ");

        EXPECT_EQ (run.exitCode, exitCode) << context << "\n" << run.output;
        EXPECT_TRUE (run.output.startsWith ("gouge-render: ")) << context << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (message)) << context << "\nwanted: " << message << "\ngot: " << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "more than one line: " << run.output;
        EXPECT_EQ (test::fileNamesIn (folder), before) << context;
        EXPECT_EQ (test::fileNamesIn (file ("out-folder")), outBefore) << context;
        EXPECT_EQ (file ("existing.wav").loadFileAsString(), "keep me") << context;
    }

    juce::StringArray render (const juce::String& main, const juce::String& sidechain, const juce::String& out,
                              const juce::StringArray& more = {}) const
    {
        juce::StringArray arguments{"--main", path (main), "--sidechain", path (sidechain),
                                    "--out",  path (out),  "--quiet"};
        arguments.addArray (more);
        return arguments;
    }

    juce::File folder;
};
} // namespace

TEST_F (BadInput, UnusableInputFiles)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"missing.wav", "kick.wav", "does not exist"},
        {"main.wav", "missing.wav", "sidechain file '"},
        {"notes.wav", "kick.wav",
         "is not an audio file that can be read (WAV, RF64, W64, AIFF, CAF, FLAC, Ogg Vorbis, Opus or MP3)"},
        {"main.wav", "notes.wav", "is not an audio file that can be read"},
        {"empty.wav", "kick.wav", "is empty"},
        {"main.wav", "empty.wav", "is empty"},
        {"no-samples.wav", "kick.wav", "holds no audio"},
        {"three.wav", "kick.wav", "has 3 channels; only mono or stereo files can be used"},
        {"main.wav", "three.wav", "has 3 channels"},
        {"folder.wav", "kick.wav", "is a folder, not an audio file"},
    };

    for (const auto& [main, sidechain, message] : cases)
        expectRefused (render (main, sidechain, "out-folder/out.wav"), message, exitFailure);
}

TEST_F (BadInput, OutOfRangeValuesNameTheAllowedRange)
{
    const auto withMore = [this] (const juce::StringArray& more)
    { return render ("main.wav", "kick.wav", "out-folder/out.wav", more); };
    expectRefused (withMore ({"--amount", "150"}), "--amount: Value 150 not in range 0.000000 to 100.000000",
                   exitUsage);
    expectRefused (withMore ({"--release", "2"}), "--release: Value 2 not in range 5.000000 to 1000.000000", exitUsage);
    expectRefused (withMore ({"--snapshot", path ("out-folder/ed.png"), "--at", "9"}),
                   "--at 9 is outside the main file's length 0..0.1 s", exitUsage);
    // Just beyond the end: shown with the decimals that set it apart, never rounded into the range.
    expectRefused (withMore ({"--snapshot", path ("out-folder/ed.png"), "--at", "0.1000001"}),
                   "--at 0.1000001 is outside the main file's length 0..0.1 s", exitUsage);
    expectRefused (withMore ({"--pre-roll", "2880001"}),
                   "--pre-roll 2880001 is more than a minute at the main file's rate (at most 2880000 samples at "
                   "48000 Hz)",
                   exitUsage);
}

TEST_F (BadInput, OutputsThatWouldHarmAnInputOrAnotherFile)
{
    expectRefused (render ("main.wav", "kick.wav", "main.wav"), "is the same file as --main", exitUsage);
    expectRefused (render ("main.wav", "kick.wav", "out-folder/../kick.wav"), "is the same file as --sidechain",
                   exitUsage);
    expectRefused (render ("main.wav", "kick.wav", "out-folder/out.wav", {"--cut-map", path ("main.wav")}),
                   "is the same file as --main", exitUsage);
    expectRefused (render ("main.wav", "kick.wav", "out-folder/out.wav", {"--cut-map", path ("out-folder/out.wav")}),
                   "--cut-map and --out name the same file", exitUsage);
    expectRefused (render ("main.wav", "kick.wav", "existing.wav"), "already exists (use --force to replace it)",
                   exitFailure);
    expectRefused (render ("main.wav", "kick.wav", "no-such-folder/out.wav"), "does not exist", exitFailure);
    expectRefused (render ("main.wav", "kick.wav", "out-folder"), "is a folder", exitFailure);
}

TEST_F (BadInput, ExistingOutputIsReplacedWithForce)
{
    const auto run = test::runRenderer (render ("main.wav", "kick.wav", "existing.wav", {"--force"}));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (test::readAudio (file ("existing.wav")).getNumSamples(), 4800);
}

#if JUCE_LINUX || JUCE_MAC
TEST_F (BadInput, UnreadableInputAndUnwritableFolder)
{
    if (! test::canTestPermissions())
        GTEST_SKIP() << "no way to run as an unprivileged user here";

    // The unprivileged run must reach the files (the folder chain is world-readable) and may write the outputs.
    chmod (file ("out-folder").getFullPathName().toRawUTF8(), 0777);
    chmod (file ("main.wav").getFullPathName().toRawUTF8(), 0000);
    expectRefused (render ("main.wav", "kick.wav", "out-folder/out.wav"), "cannot be read", exitFailure, true);
    chmod (file ("main.wav").getFullPathName().toRawUTF8(), 0644);

    chmod (file ("out-folder").getFullPathName().toRawUTF8(), 0555);
    expectRefused (render ("main.wav", "kick.wav", "out-folder/out.wav"), "is not writable", exitFailure, true);
    chmod (file ("out-folder").getFullPathName().toRawUTF8(), 0755);
}
#endif
} // namespace gouge::render
