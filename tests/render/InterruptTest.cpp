// Whatever ends a render from outside leaves no output and no unfinished file behind: the signals
// it can catch end it in order (128 plus the signal), and SIGKILL finds nothing with a name.
#include "support/ChildRun.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#if JUCE_LINUX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace gouge::render
{
TEST (RenderInterruption, SignalMidRenderLeavesNothingBehind)
{
    constexpr double rate = 8000.0;
    const auto folder = std::filesystem::path (test::freshOutputFolder ("interrupted").getFullPathName().toStdString());
    juce::AudioBuffer<float> silence (1, (int)(rate * 3600.0)); // long enough that its render takes seconds
    silence.clear();
    ASSERT_TRUE (test::writeSoundFile (folder / "main.wav", silence, rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE (test::writeSoundFile (folder / "kick.wav", test::makeKicks (1, (int)(rate * 10.0), rate), rate,
                                       SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const auto inputs = test::entriesIn (folder);

    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGKILL})
    {
        SCOPED_TRACE (gouge::test::signalName (signalNumber).toStdString());
        const auto child = test::startRendererWords (
            {"--main", (folder / "main.wav").native(), "--sidechain", (folder / "kick.wav").native(), "--out",
             (folder / "out.wav").native(), "--stats", (folder / "stats.csv").native(), "--quiet"});
        ASSERT_GT (child, 0);
        ASSERT_TRUE (test::waitUntilWritingInto (child, folder)) << "gouge-render ended before it started writing";
        kill (child, signalNumber);

        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        if (signalNumber == SIGKILL)
            EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL);
        else
        {
            ASSERT_TRUE (WIFEXITED (status)) << "gouge-render did not end by itself";
            EXPECT_EQ (WEXITSTATUS (status), 128 + signalNumber);
        }
        EXPECT_EQ (test::entriesIn (folder), inputs);
    }
    std::filesystem::remove_all (folder); // the long input is not worth keeping
}
} // namespace gouge::render
#endif
