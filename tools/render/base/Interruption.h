#pragma once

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
} // namespace gouge::render
