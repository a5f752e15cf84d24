#include "Interruption.h"

#include <csignal>

namespace gouge::render
{
namespace
{
volatile std::sig_atomic_t caught = 0;

extern "C" void noteSignal (int signalNumber) { caught = signalNumber; }
} // namespace

InterruptionWatch::InterruptionWatch()
    : previousInterrupt (std::signal (SIGINT, noteSignal))
    , previousTerminate (std::signal (SIGTERM, noteSignal))
{
    caught = 0;
}

InterruptionWatch::~InterruptionWatch()
{
    std::signal (SIGINT, previousInterrupt);
    std::signal (SIGTERM, previousTerminate);
}

int InterruptionWatch::caughtSignal() noexcept { return caught; }
} // namespace gouge::render
