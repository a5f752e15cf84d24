// The interruption watch on Linux and macOS: signal handlers that note the signal.
#include "base/Interruption.h"

#include <csignal>
#include <iterator>

namespace gouge::render
{
namespace
{
volatile std::sig_atomic_t caught = 0;

extern "C" void noteSignal (int signalNumber) { caught = signalNumber; }

constexpr int watchedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

using Handler = void (*) (int);
Handler previousHandlers[std::size (watchedSignals)] = {};
} // namespace

InterruptionWatch::InterruptionWatch()
{
    caught = 0;
    for (size_t i = 0; i < std::size (watchedSignals); ++i)
        previousHandlers[i] = std::signal (watchedSignals[i], noteSignal);
}

InterruptionWatch::~InterruptionWatch()
{
    for (size_t i = 0; i < std::size (watchedSignals); ++i)
        std::signal (watchedSignals[i], previousHandlers[i]);
}

int InterruptionWatch::caughtSignal() noexcept { return caught; }
} // namespace gouge::render
