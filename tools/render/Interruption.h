#pragma once

namespace gouge::render
{
/** While one exists, Ctrl-C (SIGINT) and SIGTERM only mark the run as interrupted: the render
    checks between blocks, stops, and its temporary files are removed on the way out. */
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
    Handler previousInterrupt;
    Handler previousTerminate;
};
} // namespace gouge::render
