#include "ClapSystemLoop.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace gouge::claptest
{
struct SystemLoop::State
{
};

SystemLoop::SystemLoop()
    : state (std::make_unique<State>())
{
}

SystemLoop::~SystemLoop() = default;

// A Windows host offers no posix-fd-support: the plug-in's messages come through the thread's queue.
const void* SystemLoop::hostExtension (const char*) { return nullptr; }

void SystemLoop::runOnce (const clap_plugin*)
{
    // A handler may post again (JUCE's repaints, its timers): a bounded number per turn, so a busy
    // queue cannot hold the loop, as one turn of a host's loop.
    constexpr int mostMessages = 200;
    MSG message;
    for (int count = 0; count < mostMessages && PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE); ++count)
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
}
} // namespace gouge::claptest
