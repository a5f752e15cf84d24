// Whatever ends a render from outside leaves no output and no unfinished file behind: the signals
// it watches end it in order (128 plus the signal), every other signal whose default is to end the
// process still ends it (a crash stays a crash) but only after the unfinished files are removed,
// and SIGKILL finds nothing with a name where the file system has unnamed files.
#include "support/ChildRun.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#if JUCE_LINUX
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gouge::render
{
namespace
{
/** Every signal whose default action ends a process. */
std::vector<int> endingSignals()
{
    return {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,  SIGABRT,      SIGBUS,   SIGFPE,  SIGUSR1,
            SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,  SIGSTKFLT,    SIGXCPU,  SIGXFSZ, SIGVTALRM,
            SIGPROF, SIGIO,   SIGPWR,  SIGSYS,  SIGRTMIN, SIGRTMIN + 5, SIGRTMAX, SIGKILL};
}

bool stopsInOrder (int signalNumber)
{
    for (const int watched : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        if (signalNumber == watched)
            return true;
    return false;
}

/** An environment variable for the renderers this test starts, and no core files from the signals
    that would dump one. */
class ChildSetting
{
public:
    explicit ChildSetting (const char* namedTemporary)
    {
        if (namedTemporary != nullptr)
            setenv ("GOUGE_RENDER_NAMED_TEMPORARY", namedTemporary, 1);
        getrlimit (RLIMIT_CORE, &previousCore);
        const rlimit none{0, previousCore.rlim_max};
        setrlimit (RLIMIT_CORE, &none);
    }
    ~ChildSetting()
    {
        unsetenv ("GOUGE_RENDER_NAMED_TEMPORARY");
        setrlimit (RLIMIT_CORE, &previousCore);
    }

    ChildSetting (const ChildSetting&) = delete;
    ChildSetting& operator= (const ChildSetting&) = delete;

private:
    rlimit previousCore{};
};
} // namespace

TEST (RenderInterruption, EverySignalThatEndsARenderLeavesNothingBehind)
{
    constexpr double rate = 8000.0;
    const auto folder = std::filesystem::path (test::freshOutputFolder ("interrupted").getFullPathName().toStdString());
    juce::AudioBuffer<float> silence (1, (int)(rate * 3600.0)); // long enough that its render takes seconds
    silence.clear();
    ASSERT_TRUE (test::writeSoundFile (folder / "main.wav", silence, rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE (test::writeSoundFile (folder / "kick.wav", test::makeKicks (1, (int)(rate * 10.0), rate), rate,
                                       SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const auto inputs = test::entriesIn (folder);

    const struct
    {
        const char* what;
        const char* namedTemporary; // GOUGE_RENDER_NAMED_TEMPORARY, as on a file system without unnamed files
    } ways[] = {{"unnamed files (O_TMPFILE)", nullptr}, {"named temporary files (NFS, SMB, vfat, FUSE)", "1"}};

    for (const auto& [what, namedTemporary] : ways)
    {
        SCOPED_TRACE (what);
        const ChildSetting setting (namedTemporary);
        for (const int signalNumber : endingSignals())
        {
            // Nothing can catch SIGKILL: a named file is left, as after a power cut.
            if (signalNumber == SIGKILL && namedTemporary != nullptr)
                continue;
            SCOPED_TRACE (gouge::test::signalName (signalNumber).toStdString());
            const auto child = test::startRendererWords (
                {"--main", (folder / "main.wav").native(), "--sidechain", (folder / "kick.wav").native(), "--out",
                 (folder / "out.wav").native(), "--stats", (folder / "stats.csv").native(), "--quiet"});
            ASSERT_GT (child, 0);
            bool named = false;
            ASSERT_TRUE (test::waitUntilWritingInto (child, folder, &named))
                << "gouge-render ended before it started writing";
            EXPECT_EQ (named, namedTemporary != nullptr) << "the unfinished file is not the kind this row tests";
            kill (child, signalNumber);

            int status = 0;
            ASSERT_EQ (waitpid (child, &status, 0), child);
            if (stopsInOrder (signalNumber))
            {
                ASSERT_TRUE (WIFEXITED (status)) << "gouge-render did not end by itself";
                EXPECT_EQ (WEXITSTATUS (status), 128 + signalNumber);
            }
            else
            {
                // The signal's own end, as its default action gives it (the parent sees a crash as one).
                ASSERT_TRUE (WIFSIGNALED (status)) << "exit " << WEXITSTATUS (status);
                EXPECT_EQ (WTERMSIG (status), signalNumber);
            }
            EXPECT_EQ (test::entriesIn (folder), inputs);
            for (const auto& name : test::entriesIn (folder))
                if (std::find (inputs.begin(), inputs.end(), name) == inputs.end())
                    std::filesystem::remove (folder / name); // the next row starts clean
        }
    }
    std::filesystem::remove_all (folder); // the long input is not worth keeping
}
} // namespace gouge::render
#endif
