// The interruption watch on Windows: a console control handler. The C runtime's SIGINT handler
// would be reset after the first Ctrl-C (a second one then ended the process with its temporary
// file left behind) and sees neither Ctrl-Break nor a closed console.
#include "base/Interruption.h"

#include <atomic>
#include <csignal>
#include <windows.h>

namespace gouge::render
{
namespace
{
std::atomic<int> caught{0};

/** Set once the watch is gone, that is once the run has stopped and its outputs are removed. */
HANDLE runEnded = CreateEventW (nullptr, TRUE, FALSE, nullptr);

// Runs on a thread of its own that Windows starts for each event.
BOOL WINAPI noteConsoleEvent (DWORD event)
{
    switch (event)
    {
        case CTRL_C_EVENT:
            caught = SIGINT;
            return TRUE;
        case CTRL_BREAK_EVENT:
            caught = SIGBREAK;
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Windows ends the process once this returns (or after a few seconds): not before the run has cleaned up.
            caught = SIGTERM;
            WaitForSingleObject (runEnded, INFINITE);
            return TRUE;
        default:
            return FALSE;
    }
}
} // namespace

InterruptionWatch::InterruptionWatch()
{
    caught = 0;
    ResetEvent (runEnded);
    SetConsoleCtrlHandler (noteConsoleEvent, TRUE);
}

InterruptionWatch::~InterruptionWatch()
{
    SetConsoleCtrlHandler (noteConsoleEvent, FALSE);
    SetEvent (runEnded);
}

int InterruptionWatch::caughtSignal() noexcept { return caught; }

// Windows ends a process without signals: the console events above stop the run in order, and
// what ends it otherwise (TerminateProcess) runs no code of the process at all.
int unfinishedfiles::remember (int, const char*) noexcept { return -1; }

void unfinishedfiles::forget (int) noexcept {}
} // namespace gouge::render
