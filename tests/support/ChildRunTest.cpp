#include "support/ChildRun.h"

#include <gtest/gtest.h>

namespace gouge::test
{
namespace
{
#if JUCE_LINUX || JUCE_MAC
struct EndingCase
{
    const char* name;
    const char* script;
    int timeoutSeconds;
    bool succeeded;
    int exitCode;
    const char* describedAs;
};

// A program killed by a signal must never read as one that exited with 0 (as JUCE's ChildProcess reads it).
const EndingCase endings[] = {
    {"ExitsCleanly", "echo fine", 60, true, 0, "exit code 0"},
    {"ExitsWithAStatus", "echo refused >&2; exit 3", 60, false, 3, "exit code 3"},
    {"Aborts", "kill -ABRT $$", 60, false, -1, "killed by SIGABRT"},
    {"Segfaults", "kill -SEGV $$", 60, false, -1, "killed by SIGSEGV"},
    {"OutlivesItsTimeout", "exec sleep 600", 1, false, -1, "timed out"},
};

class ChildRunEnding : public ::testing::TestWithParam<EndingCase>
{
};

TEST_P (ChildRunEnding, IsReadFromTheWaitStatus)
{
    const auto& ending = GetParam();
    const auto run = runChild ({"/bin/sh", "-c", ending.script}, ChildOutput::both, ending.timeoutSeconds);

    ASSERT_TRUE (run.started);
    EXPECT_EQ (run.succeeded(), ending.succeeded) << run.describeEnd();
    EXPECT_EQ (run.exitCode, ending.exitCode);
    EXPECT_TRUE (run.describeEnd().startsWith (ending.describedAs)) << run.describeEnd();
}

INSTANTIATE_TEST_SUITE_P (Endings, ChildRunEnding, ::testing::ValuesIn (endings),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (ChildRun, CapturesOnlyTheChosenStreams)
{
    const juce::StringArray command{"/bin/sh", "-c", "echo out; echo err >&2"};
    EXPECT_EQ (runChild (command, ChildOutput::standardOutput, 60).output.trim(), "out");
    EXPECT_EQ (runChild (command, ChildOutput::standardError, 60).output.trim(), "err");
    const auto both = runChild (command, ChildOutput::both, 60).output;
    EXPECT_TRUE (both.contains ("out") && both.contains ("err")) << both;
}

TEST (ChildRun, AProgramThatIsMissingIsNotStarted)
{
    const auto run = runChild ({"/nonexistent/program"}, ChildOutput::both, 60);
    EXPECT_FALSE (run.started);
    EXPECT_FALSE (run.succeeded());
}
#endif
} // namespace
} // namespace gouge::test
