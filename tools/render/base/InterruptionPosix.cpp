// The interruption watch on Linux and macOS: one handler for every signal whose default action ends
// the process. While a watch exists, its signals are noted for an orderly stop; any other such signal
// (and a watched one outside a watch) first removes the unfinished files, then ends the process as
// its default action would.
#include "base/Interruption.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace gouge::render
{
namespace
{
volatile std::sig_atomic_t caught = 0;
volatile std::sig_atomic_t watching = 0;

constexpr int watchedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

/** Every signal whose default action ends the process, besides the real-time ones. */
constexpr int endingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#if defined(__linux__)
    SIGIO, // ignored by default on the BSDs and macOS
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

constexpr int signalCount = 128;
volatile std::sig_atomic_t handled[signalCount] = {};
volatile std::sig_atomic_t ignoredBefore[signalCount] = {};

struct Slot
{
    std::atomic<int> folder{-1}; // -1 free, -2 being filled
    char name[unfinishedfiles::maxNameLength] = {};
};
Slot slots[64];
static_assert (std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

bool isWatched (int signalNumber)
{
    for (const auto watched : watchedSignals)
        if (watched == signalNumber)
            return true;
    return false;
}

extern "C" void onEndingSignal (int signalNumber)
{
    if (watching != 0 && isWatched (signalNumber))
    {
        caught = signalNumber;
        return;
    }
    if (ignoredBefore[signalNumber] != 0)
        return;

    const int savedErrno = errno;
    for (auto& slot : slots)
        if (const int folder = slot.folder.load(); folder >= 0)
            unlinkat (folder, slot.name, 0);

    // The signal's own end: blocked while this runs, it arrives as soon as the handler returns.
    struct sigaction byDefault
    {
    };
    byDefault.sa_handler = SIG_DFL;
    sigemptyset (&byDefault.sa_mask);
    sigaction (signalNumber, &byDefault, nullptr);
    raise (signalNumber);
    errno = savedErrno;
}

/** Puts the handler on a signal, once: one the process ignores only when evenIfIgnored (and then it
    stays ignored outside a watch), one with another handler never. */
void handle (int signalNumber, bool evenIfIgnored)
{
    if (signalNumber <= 0 || signalNumber >= signalCount || handled[signalNumber] != 0)
        return;

    struct sigaction previous
    {
    };
    if (sigaction (signalNumber, nullptr, &previous) != 0)
        return;
    const bool ignored = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN;
    const bool byDefault = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL;
    if ((ignored && ! evenIfIgnored) || (! ignored && ! byDefault))
        return;

    // A crash by stack overflow has no stack left for the handler: it runs on a stack of its own.
    static char alternateStack[64 * 1024];
    static const bool stackSet = []
    {
        stack_t stack{};
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof (alternateStack);
        return sigaltstack (&stack, nullptr) == 0;
    }();
    (void)stackSet;

    ignoredBefore[signalNumber] = ignored ? 1 : 0;
    struct sigaction ours
    {
    };
    ours.sa_handler = onEndingSignal;
    sigemptyset (&ours.sa_mask);
    ours.sa_flags = SA_RESTART | SA_ONSTACK;
    if (sigaction (signalNumber, &ours, nullptr) == 0)
        handled[signalNumber] = 1;
}

void handleEndingSignals()
{
    for (const auto signalNumber : endingSignals)
        handle (signalNumber, false);
#ifdef SIGRTMIN
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        handle (signalNumber, false);
#endif
}
} // namespace

InterruptionWatch::InterruptionWatch()
{
    caught = 0;
    for (const auto signalNumber : watchedSignals)
        handle (signalNumber, true);
    watching = 1;
}

InterruptionWatch::~InterruptionWatch() { watching = 0; }

int InterruptionWatch::caughtSignal() noexcept { return caught; }

int unfinishedfiles::remember (int folderDescriptor, const char* name) noexcept
{
    if (folderDescriptor < 0 || std::strlen (name) >= maxNameLength)
        return -1;

    handleEndingSignals();
    for (int index = 0; index < (int)std::size (slots); ++index)
    {
        auto& slot = slots[index];
        int expected = -1;
        if (slot.folder.compare_exchange_strong (expected, -2))
        {
            std::strncpy (slot.name, name, maxNameLength - 1);
            slot.folder.store (folderDescriptor);
            return index;
        }
    }
    return -1;
}

void unfinishedfiles::forget (int slot) noexcept
{
    if (slot >= 0 && slot < (int)std::size (slots))
        slots[slot].folder.store (-1);
}
} // namespace gouge::render
