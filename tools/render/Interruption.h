#pragma once

#include <utility>
#include <vector>

namespace gouge::render
{
/** While one exists, the signals that end a run from outside only mark it as interrupted: Ctrl-C
    (SIGINT), SIGTERM, SIGHUP (a closed terminal or a dropped ssh session), SIGQUIT and SIGPIPE. The
    render checks between blocks, stops, and its unfinished files are removed on the way out. */
class InterruptionWatch
{
public:
    InterruptionWatch();
    ~InterruptionWatch();

    /** The signal that arrived, or 0. */
    static int caughtSignal() noexcept;

    InterruptionWatch (const InterruptionWatch&) = delete;
    InterruptionWatch& operator= (const InterruptionWatch&) = delete;

private:
    using Handler = void (*) (int);
    std::vector<std::pair<int, Handler>> previousHandlers;
};
} // namespace gouge::render
