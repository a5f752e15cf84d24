#pragma once

#include <juce_core/juce_core.h>

namespace gouge::test
{
/** How a program the tests drive ended. JUCE's ChildProcess reads a death by a signal as exit
    code 0, so a host that crashed would pass for one that finished; runChild reads the wait
    status itself. */
struct ChildRun
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1; // the exit status, when the program exited
    int signal = 0;    // the signal that ended it, 0 when it exited
    juce::String output;

    /** Started, exited by itself with status 0. */
    bool succeeded() const { return started && ! timedOut && signal == 0 && exitCode == 0; }

    /** "exit code 1", "killed by SIGABRT (Aborted)", "timed out after 300 s", ... */
    juce::String describeEnd() const;
};

enum class ChildOutput
{
    standardOutput,
    standardError,
    both
};

/** Runs command (an absolute path and its arguments) with the tests' environment, capturing the
    chosen streams; one still running after timeoutSeconds is killed with its process group. */
ChildRun runChild (const juce::StringArray& command, ChildOutput capture, int timeoutSeconds);

/** The signal's short name ("SIGSEGV"), or "signal N" for one without a name here. */
juce::String signalName (int signal);
} // namespace gouge::test
