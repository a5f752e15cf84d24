// Running gouge-render with raw-byte arguments on Linux and macOS: fork and exec, its standard
// error through a pipe (RendererRunsWindows.cpp is the Windows side).
#include "support/RenderTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gouge::render::test
{
namespace
{
std::vector<char*> argvFor (std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);
    return argv;
}
} // namespace

StartedRenderer startRendererCapturing (const std::vector<std::string>& arguments, const WordsRun& settings)
{
    std::vector<std::string> words{GOUGE_RENDER_EXECUTABLE};
    words.insert (words.end(), arguments.begin(), arguments.end());
    auto argv = argvFor (words);
    const auto folder = settings.workingFolder.native();

    StartedRenderer started;
    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        return started;

    const pid_t child = fork();
    if (child == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        dup2 (pipeEnds[1], STDERR_FILENO);
        close (pipeEnds[0]);
        const int out = open (settings.standardOutput.c_str(), O_WRONLY);
        if (out >= 0)
            dup2 (out, STDOUT_FILENO);
        if (! folder.empty() && chdir (folder.c_str()) != 0)
            _exit (126);
        if (settings.workingFolderDescriptor >= 0 && fchdir (settings.workingFolderDescriptor) != 0)
            _exit (126);
        if (settings.fileSizeLimitBytes >= 0)
        {
            signal (SIGXFSZ, SIG_IGN);
            const rlimit limit{(rlim_t)settings.fileSizeLimitBytes, (rlim_t)settings.fileSizeLimitBytes};
            setrlimit (RLIMIT_FSIZE, &limit);
        }
        if (settings.addressSpaceLimitBytes >= 0)
        {
            const rlimit limit{(rlim_t)settings.addressSpaceLimitBytes, (rlim_t)settings.addressSpaceLimitBytes};
            setrlimit (RLIMIT_AS, &limit);
        }
        execv (argv[0], argv.data());
        _exit (127);
    }

    close (pipeEnds[1]);
    started.pid = child;
    started.standardError = pipeEnds[0];
    return started;
}

RunResult finishRenderer (const StartedRenderer& started)
{
    RunResult result;
    if (started.pid < 0)
        return result;

    std::string errors;
    char text[4096];
    for (ssize_t got; (got = read (started.standardError, text, sizeof (text))) > 0;)
        errors.append (text, (size_t)got);
    close (started.standardError);

    int status = 0;
    waitpid (started.pid, &status, 0);
    result.output = juce::String::fromUTF8 (errors.data(), (int)errors.size());
    if (WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);
    else
        result.output << "\n[gouge-render killed by signal " << WTERMSIG (status) << "]";
    return result;
}

RunResult runRendererWords (const std::vector<std::string>& arguments, const WordsRun& settings)
{
    return finishRenderer (startRendererCapturing (arguments, settings));
}

int startRendererWords (const std::vector<std::string>& arguments)
{
    std::vector<std::string> words{GOUGE_RENDER_EXECUTABLE};
    words.insert (words.end(), arguments.begin(), arguments.end());
    auto argv = argvFor (words);

    const pid_t child = fork();
    if (child == 0)
    {
        const int null = open ("/dev/null", O_WRONLY);
        dup2 (null, STDOUT_FILENO);
        dup2 (null, STDERR_FILENO);
        execv (argv[0], argv.data());
        _exit (127);
    }
    return child;
}

bool waitUntilWritingInto (int pid, const std::filesystem::path& folder, bool* named)
{
    const auto prefix = std::filesystem::weakly_canonical (folder).native() + "/";
    const auto descriptors = std::filesystem::path ("/proc") / std::to_string (pid) / "fd";
    for (;;)
    {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) != 0)
            return false;

        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator (descriptors, error))
        {
            const auto target = std::filesystem::read_symlink (entry.path(), error).native();
            // An unnamed file shows as "folder/#inode (deleted)", a temporary one by its hidden name.
            const bool unnamed = target.find ("(deleted)") != std::string::npos;
            if (! error && target.starts_with (prefix) &&
                (unnamed || target.find ("/.gouge-render-") != std::string::npos))
            {
                if (named != nullptr)
                    *named = ! unnamed;
                return true;
            }
        }
        juce::Thread::sleep (1);
    }
}
} // namespace gouge::render::test
