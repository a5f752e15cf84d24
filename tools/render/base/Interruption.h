#pragma once

#include <cstddef>

namespace gouge::render
{
/** While one exists, the ways a run is ended from outside only mark it as interrupted: the render
    checks between blocks, stops, and its unfinished files are removed on the way out (OutputFile).
    On Linux and macOS: Ctrl-C (SIGINT), SIGTERM, SIGHUP (a closed terminal or a dropped ssh
    session), SIGQUIT and SIGPIPE. On Windows: Ctrl-C, Ctrl-Break, and a closed console window, a
    logoff or a shutdown; Windows ends the process as soon as it has been told of the last three,
    so the watch holds that telling until the run has stopped and removed its files. One watch at a
    time; each system's own lives in InterruptionPosix.cpp and InterruptionWindows.cpp. */
class InterruptionWatch
{
public:
    InterruptionWatch();
    ~InterruptionWatch();

    /** The signal that arrived (on Windows: SIGINT for Ctrl-C, SIGBREAK for Ctrl-Break, SIGTERM
        for the rest), or 0. */
    static int caughtSignal() noexcept;

    InterruptionWatch (const InterruptionWatch&) = delete;
    InterruptionWatch& operator= (const InterruptionWatch&) = delete;
};

/** Unfinished files that must not outlive the process, whatever signal ends it (Linux and macOS):
    each one a name in a folder held open as a descriptor. The first one remembered puts a handler
    on every signal whose default action ends the process and that the process does not ignore or
    handle already; the handler removes every remembered file, then lets the signal end the process
    as it would have (a crash stays a crash, with its core). While an InterruptionWatch exists, its
    signals are only noted. SIGKILL cannot be caught: an unnamed file (OutputFile) is what leaves
    nothing there. Windows has no such signals: its console events go through InterruptionWatch and
    the files' destructors; a process ended with TerminateProcess keeps nothing in order. */
namespace unfinishedfiles
{
constexpr std::size_t maxNameLength = 64;

/** Remembers name (one name, shorter than maxNameLength) within folderDescriptor, which must stay
    open until forget; called before the file is made, since any thread may take a signal the moment
    it exists. Returns the slot to forget, or -1 when none is free or this system has none. */
int remember (int folderDescriptor, const char* name) noexcept;

/** Forgets a slot from remember (the file has been removed or renamed); -1 is ignored. */
void forget (int slot) noexcept;
} // namespace unfinishedfiles
} // namespace gouge::render
