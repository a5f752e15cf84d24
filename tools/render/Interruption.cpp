#include "Interruption.h"

#include <csignal>

namespace gouge::render
{
namespace
{
volatile std::sig_atomic_t caught = 0;

extern "C" void noteSignal (int signalNumber) { caught = signalNumber; }

constexpr int watchedSignals[] = {SIGINT, SIGTERM,
#ifdef SIGHUP
                                  SIGHUP,
#endif
#ifdef SIGQUIT
                                  SIGQUIT,
#endif
#ifdef SIGPIPE
                                  SIGPIPE
#endif
};
} // namespace

InterruptionWatch::InterruptionWatch()
{
    caught = 0;
    for (const int signalNumber : watchedSignals)
        previousHandlers.emplace_back (signalNumber, std::signal (signalNumber, noteSignal));
}

InterruptionWatch::~InterruptionWatch()
{
    for (const auto& [signalNumber, handler] : previousHandlers)
        std::signal (signalNumber, handler);
}

int InterruptionWatch::caughtSignal() noexcept { return caught; }
} // namespace gouge::render
