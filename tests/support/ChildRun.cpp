#include "ChildRun.h"

#if JUCE_LINUX || JUCE_MAC
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace gouge::test
{
juce::String signalName (int signal)
{
#if JUCE_LINUX || JUCE_MAC
    struct Named
    {
        int number;
        const char* name;
    };
    static constexpr Named names[] = {{SIGABRT, "SIGABRT"}, {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},
                                      {SIGILL, "SIGILL"},   {SIGFPE, "SIGFPE"},   {SIGKILL, "SIGKILL"},
                                      {SIGTERM, "SIGTERM"}, {SIGTRAP, "SIGTRAP"}, {SIGPIPE, "SIGPIPE"},
                                      {SIGINT, "SIGINT"},   {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"}};
    for (const auto& named : names)
        if (named.number == signal)
            return named.name;
#endif
    return "signal " + juce::String (signal);
}

juce::String ChildRun::describeEnd() const
{
    if (! started)
        return "could not be started";
    if (timedOut)
        return "timed out and was killed";
    if (signal != 0)
    {
#if JUCE_LINUX || JUCE_MAC
        return "killed by " + signalName (signal) + " (" + juce::String (::strsignal (signal)) + ")";
#else
        return "killed by " + signalName (signal);
#endif
    }
    return "exit code " + juce::String (exitCode);
}

#if JUCE_LINUX || JUCE_MAC
namespace
{
/** The spawn's file actions: stdin from /dev/null, the captured streams into the pipe, the others to /dev/null. */
struct FileActions
{
    FileActions (int pipeWriteEnd, ChildOutput capture)
    {
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        const bool wantOut = capture != ChildOutput::standardError;
        const bool wantErr = capture != ChildOutput::standardOutput;
        for (const auto& [stream, wanted] : {std::pair{STDOUT_FILENO, wantOut}, std::pair{STDERR_FILENO, wantErr}})
        {
            if (wanted)
                posix_spawn_file_actions_adddup2 (&actions, pipeWriteEnd, stream);
            else
                posix_spawn_file_actions_addopen (&actions, stream, "/dev/null", O_WRONLY, 0);
        }
    }

    ~FileActions() { posix_spawn_file_actions_destroy (&actions); }

    posix_spawn_file_actions_t actions;
};

/** The child leads a process group of its own, so a timeout ends whatever it started too. */
struct OwnProcessGroup
{
    OwnProcessGroup()
    {
        posix_spawnattr_init (&attributes);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup (&attributes, 0);
    }

    ~OwnProcessGroup() { posix_spawnattr_destroy (&attributes); }

    posix_spawnattr_t attributes;
};

void closeIfOpen (int& fd)
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}
} // namespace

ChildRun runChild (const juce::StringArray& command, ChildOutput capture, int timeoutSeconds)
{
    ChildRun run;
    if (command.isEmpty())
        return run;

    int fds[2] = {-1, -1};
    if (::pipe (fds) != 0)
        return run;
    ::fcntl (fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl (fds[1], F_SETFD, FD_CLOEXEC);

    std::vector<std::string> arguments;
    for (const auto& word : command)
        arguments.push_back (word.toStdString());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    pid_t pid = -1;
    {
        const FileActions actions (fds[1], capture);
        const OwnProcessGroup group;
        if (::posix_spawn (&pid, argv[0], &actions.actions, &group.attributes, argv.data(), environ) != 0)
        {
            closeIfOpen (fds[0]);
            closeIfOpen (fds[1]);
            return run;
        }
    }
    run.started = true;
    closeIfOpen (fds[1]);

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;
    juce::MemoryOutputStream output;
    char chunk[8192];
    for (;;)
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
        if (left <= 0)
        {
            run.timedOut = true;
            break;
        }

        pollfd readable{fds[0], POLLIN, 0};
        const int ready = ::poll (&readable, 1, (int)std::min (left, 1000.0));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;

        const auto count = ::read (fds[0], chunk, sizeof (chunk));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break; // every writer has closed the pipe
        output.write (chunk, (size_t)count);
    }
    closeIfOpen (fds[0]);

    if (run.timedOut)
        ::kill (-pid, SIGKILL);

    int status = 0;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }

    if (WIFSIGNALED (status))
        run.signal = WTERMSIG (status);
    else if (WIFEXITED (status))
        run.exitCode = WEXITSTATUS (status);
    run.output = output.toString();
    return run;
}
#else
// Windows reports a crash as the exception's code in the exit code, which JUCE passes on.
ChildRun runChild (const juce::StringArray& command, ChildOutput capture, int timeoutSeconds)
{
    ChildRun run;
    juce::ChildProcess process;
    const int streams = capture == ChildOutput::standardOutput ? juce::ChildProcess::wantStdOut
                        : capture == ChildOutput::standardError
                            ? juce::ChildProcess::wantStdErr
                            : juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr;
    if (! process.start (command, streams))
        return run;

    run.started = true;
    run.output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (timeoutSeconds * 1000))
    {
        process.kill();
        run.timedOut = true;
        return run;
    }
    run.exitCode = (int)process.getExitCode();
    return run;
}
#endif
} // namespace gouge::test
