// Running gouge-render with UTF-8 arguments on Windows: the words become one wide command line
// that the renderer's CommandLineToArgvW splits back into exactly those words, and its standard
// error comes through a pipe (RendererRunsPosix.cpp is the Linux and macOS side).
#include "support/RenderTestSupport.h"

#include <windows.h>

#include <utility>

namespace gouge::render::test
{
namespace
{
std::wstring wide (const std::string& utf8)
{
    return juce::String::fromUTF8 (utf8.data(), (int)utf8.size()).toWideCharPointer();
}

/** A word of a command line as CommandLineToArgvW reads it back: as it is when nothing in it needs
    quoting, else in quotes, each quote escaped and the backslashes before a quote (or before the
    closing one) doubled; backslashes elsewhere are plain characters. */
std::wstring quotedWord (const std::wstring& word)
{
    if (! word.empty() && word.find_first_of (L" \t\n\v\"") == std::wstring::npos)
        return word;

    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : word)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }
        quoted.append (c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    quoted.append (2 * backslashes, L'\\');
    return quoted + L'"';
}

/** A kernel handle of this process, closed when it goes. */
class OwnedHandle
{
public:
    OwnedHandle() = default;
    explicit OwnedHandle (HANDLE h)
        : handle (h == INVALID_HANDLE_VALUE ? nullptr : h)
    {
    }
    ~OwnedHandle() { reset(); }

    OwnedHandle (const OwnedHandle&) = delete;
    OwnedHandle& operator= (const OwnedHandle&) = delete;

    HANDLE get() const noexcept { return handle; }
    HANDLE* receive() noexcept { return &handle; }
    void reset()
    {
        if (handle != nullptr)
            CloseHandle (std::exchange (handle, nullptr));
    }

private:
    HANDLE handle = nullptr;
};

/** The standard streams the renderer starts with, and only they inherited (two runs started from
    two threads must not hold each other's pipe open). */
class InheritedStreams
{
public:
    InheritedStreams (HANDLE input, HANDLE output, HANDLE error)
        : handles{input, output, error}
    {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList (nullptr, 1, 0, &size);
        storage.resize (size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST> (storage.data());
        ready = InitializeProcThreadAttributeList (list, 1, 0, &size) &&
                UpdateProcThreadAttribute (list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, sizeof (handles),
                                           nullptr, nullptr);

        startup.StartupInfo.cb = sizeof (startup);
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = input;
        startup.StartupInfo.hStdOutput = output;
        startup.StartupInfo.hStdError = error;
        startup.lpAttributeList = list;
    }

    ~InheritedStreams()
    {
        if (ready)
            DeleteProcThreadAttributeList (startup.lpAttributeList);
    }

    InheritedStreams (const InheritedStreams&) = delete;
    InheritedStreams& operator= (const InheritedStreams&) = delete;

    HANDLE handles[3];
    std::vector<char> storage;
    STARTUPINFOEXW startup{};
    bool ready = false;
};
} // namespace

RunResult runRendererWords (const std::vector<std::string>& arguments, const WordsRun& settings)
{
    RunResult result;
    if (settings.fileSizeLimitBytes >= 0)
    {
        result.output = "[Windows has no limit on the size of the files a process writes]";
        return result;
    }
    if (settings.workingFolderDescriptor >= 0)
    {
        result.output = "[Windows has no working folder given by a descriptor]";
        return result;
    }
    if (settings.addressSpaceLimitBytes >= 0)
    {
        result.output = "[Windows has no limit on a process's address space]";
        return result;
    }

    const auto program = wide (GOUGE_RENDER_EXECUTABLE);
    auto commandLine = quotedWord (program);
    for (const auto& argument : arguments)
        commandLine += L" " + quotedWord (wide (argument));

    SECURITY_ATTRIBUTES inheritable{sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE};
    OwnedHandle readEnd, writeEnd;
    if (! CreatePipe (readEnd.receive(), writeEnd.receive(), &inheritable, 0))
    {
        result.output = "[the pipe for gouge-render's standard error could not be made]";
        return result;
    }
    SetHandleInformation (readEnd.get(), HANDLE_FLAG_INHERIT, 0);

    const auto outputName =
        settings.standardOutput == "/dev/null" ? std::wstring (L"NUL") : wide (settings.standardOutput);
    const OwnedHandle input (CreateFileW (L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                          OPEN_EXISTING, 0, nullptr));
    const OwnedHandle output (CreateFileW (outputName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &inheritable, OPEN_EXISTING, 0, nullptr));
    InheritedStreams streams (input.get(), output.get(), writeEnd.get());

    PROCESS_INFORMATION started{};
    const auto folder = settings.workingFolder.native();
    if (input.get() == nullptr || output.get() == nullptr || ! streams.ready ||
        ! CreateProcessW (program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                          nullptr, folder.empty() ? nullptr : folder.c_str(), &streams.startup.StartupInfo, &started))
    {
        result.output << "[gouge-render could not be started: Windows error " << (int)GetLastError() << "]";
        return result;
    }
    const OwnedHandle process (started.hProcess);
    const OwnedHandle thread (started.hThread);
    writeEnd.reset(); // the renderer holds the only write end now: its end ends the reads below

    std::string errors;
    char chunk[4096];
    for (DWORD got = 0; ReadFile (readEnd.get(), chunk, sizeof (chunk), &got, nullptr) && got > 0;)
        errors.append (chunk, got);

    WaitForSingleObject (process.get(), INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess (process.get(), &exitCode);
    result.output = juce::String::fromUTF8 (errors.data(), (int)errors.size());

    // A crash ends a process with the exception's status as its exit code (0xC0000005 and the like).
    if (exitCode >= 0xC0000000)
        result.output << "\n[gouge-render ended by exception 0x" << juce::String::toHexString ((int)exitCode) << "]";
    else
        result.exitCode = (int)exitCode;
    return result;
}
} // namespace gouge::render::test
