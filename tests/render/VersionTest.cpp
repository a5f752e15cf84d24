// gouge-render --version, run as a user would: the one version of the project (CMakeLists.txt's),
// which the plug-in's bundles and editor also show, and the commit the build comes from.
#include "support/ChildRun.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace gouge::render
{
namespace
{
/** What git prints in the source folder, trimmed; nothing when it fails or cannot run. */
std::optional<juce::String> gitSays (const juce::StringArray& words)
{
    juce::StringArray command{"git", "-C", GOUGE_SOURCE_DIR};
    command.addArray (words);
    juce::ChildProcess git;
    if (! git.start (command, juce::ChildProcess::wantStdOut))
        return std::nullopt;
    const auto output = git.readAllProcessOutput().trim();
    if (! git.waitForProcessToFinish (60000) || git.getExitCode() != 0)
        return std::nullopt;
    return output;
}
} // namespace

TEST (RenderVersion, NamesTheRendererThePlugInAndTheCommitAndNeedsNoFiles)
{
    const auto run = test::runRenderer ({"--version"}, test::Capture::standardOutput);
    ASSERT_EQ (run.exitCode, 0);

    juce::StringArray lines;
    lines.addLines (run.output.trimEnd());
    ASSERT_EQ (lines.size(), 3) << run.output;
    const juce::String version (GOUGE_PROJECT_VERSION);
    EXPECT_EQ (lines[0], "gouge-render " + version);
    EXPECT_EQ (lines[1], "Vornik Gouge " + version + " (the plug-in's processor and editor, built in)");

    // The build looked its commit up as this test does (a packager's GOUGE_BUILD_COMMIT wins): HEAD,
    // or an ancestor of it when a commit came after the last build, with "-modified" when the build's
    // tracked files differed from it; "unknown" outside a repository.
    const auto packagers = juce::SystemStats::getEnvironmentVariable ("GOUGE_BUILD_COMMIT", {});
    const auto head = gitSays ({"rev-parse", "--short=12", "HEAD"});
    if (packagers.isNotEmpty())
    {
        EXPECT_EQ (lines[2], "commit " + packagers);
        return;
    }
    if (! head.has_value())
    {
        EXPECT_EQ (lines[2], "commit unknown");
        return;
    }

    const auto named =
        lines[2].fromFirstOccurrenceOf ("commit ", false, false).upToFirstOccurrenceOf ("-", false, false);
    EXPECT_TRUE (lines[2] == "commit " + named || lines[2] == "commit " + named + "-modified") << lines[2];
    EXPECT_EQ (named.length(), head->length()) << lines[2];
    EXPECT_TRUE (gitSays ({"merge-base", "--is-ancestor", named, "HEAD"}).has_value())
        << lines[2] << " is not HEAD (" << *head << ") nor one of its ancestors";
}

#if JUCE_LINUX || JUCE_MAC
// A standard stream closed by the caller ("gouge-render --version >&-"): the number is never taken
// by a file or JUCE's internal socket, and text for a closed standard output is a write error, as
// coreutils report it.
TEST (RenderStandardStreams, OutputToAClosedStandardOutputIsAWriteError)
{
    const auto folder = test::freshOutputFolder ("closed-streams");
    struct Case
    {
        const char* redirection; // the shell's, for the renderer
        juce::StringArray arguments;
    };
    const Case cases[] = {
        {">&-", {"--version"}},
        {">&-", {"--help"}},
        {"<&- >&-", {"--version"}},
        {">&-", {"--demo", folder.getChildFile ("demo").getFullPathName(), "--quiet"}},
        {"<&- >&-", {"--demo", folder.getChildFile ("demo-without-input").getFullPathName(), "--quiet"}},
    };
    for (const auto& [redirection, arguments] : cases)
    {
        juce::StringArray command{"/bin/sh", "-c", juce::String ("exec \"$0\" \"$@\" ") + redirection,
                                  GOUGE_RENDER_EXECUTABLE};
        command.addArray (arguments);
        const auto run = gouge::test::runChild (command, gouge::test::ChildOutput::standardError, 600);
        const auto what = arguments.joinIntoString (" ") + " " + redirection;
        ASSERT_TRUE (run.started && ! run.timedOut && run.signal == 0) << what << ": " << run.describeEnd();
        EXPECT_EQ (run.exitCode, 1) << what << ": " << run.output;
        EXPECT_EQ (run.output, "gouge-render: write error: Bad file descriptor\n") << what;
    }

    // The demo's files were written whole all the same: only its summary had nowhere to go.
    const auto demo = test::readAudio (folder.getChildFile ("demo/bass-ducked.wav"));
    EXPECT_EQ (demo.getNumSamples(), 480000);
}
#endif
} // namespace gouge::render
