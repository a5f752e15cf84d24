#pragma once

// The system's share of the host's main loop: what the host hands the plug-in besides its timers.
//   Linux: the file descriptors the plug-in registers through posix-fd-support (JUCE's X11
//   connection and event pipes), polled and reported when readable.
//   Windows: the main thread's window messages, dispatched; JUCE in the plug-in runs its message
//   queue through a hidden window of that thread, as every Windows host expects of a plug-in.
#include <clap/clap.h>

#include <memory>

namespace gouge::claptest
{
class SystemLoop
{
public:
    SystemLoop();
    ~SystemLoop();

    SystemLoop (const SystemLoop&) = delete;
    SystemLoop& operator= (const SystemLoop&) = delete;

    /** The host extension under this id that the system's loop provides, or nullptr. Its callbacks
        find the instance's loop through the host's host_data (a ClapInstance). */
    static const void* hostExtension (const char* id);

    /** Hands the plug-in what is ready now, without waiting. */
    void runOnce (const clap_plugin* plugin);

    struct State; // what the plug-in registered, in the system's terms
    State& getState() noexcept { return *state; }

private:
    std::unique_ptr<State> state;
};
} // namespace gouge::claptest
