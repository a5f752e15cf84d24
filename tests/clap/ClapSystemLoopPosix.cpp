/*
 * Keeps a table of the file descriptors a plug-in registers through the host extension, and on
 * each turn polls them and reports the ready ones back to it. The extension's callbacks are
 * captureless, so they reach the table through host_data, which must already point to the
 * ClapInstance when the plug-in registers.
 */
#include "ClapSystemLoop.h"
#include "ClapTestHost.h"

#include <map>
#include <poll.h>
#include <string_view>

namespace gouge::claptest
{
struct SystemLoop::State
{
    std::map<int, clap_posix_fd_flags_t> fileDescriptors;
};

SystemLoop::SystemLoop()
    : state (std::make_unique<State>())
{
}

SystemLoop::~SystemLoop() = default;

namespace
{
std::map<int, clap_posix_fd_flags_t>& registeredBy (const clap_host* host)
{
    return static_cast<ClapInstance*> (host->host_data)->getSystemLoop().getState().fileDescriptors;
}

// Register, modify and unregister, in that order. Registering a known descriptor returns false and
// keeps its old flags, because emplace does not overwrite.
const clap_host_posix_fd_support fdSupport{[] (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags)
                                           { return registeredBy (host).emplace (fd, flags).second; },
                                           [] (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags)
                                           {
                                               auto& known = registeredBy (host);
                                               const auto found = known.find (fd);
                                               if (found == known.end())
                                                   return false;
                                               found->second = flags;
                                               return true;
                                           },
                                           [] (const clap_host_t* host, int fd)
                                           { return registeredBy (host).erase (fd) == 1; }};
} // namespace

const void* SystemLoop::hostExtension (const char* id)
{
    return std::string_view (id) == CLAP_EXT_POSIX_FD_SUPPORT ? &fdSupport : nullptr;
}

void SystemLoop::runOnce (const clap_plugin* plugin)
{
    const auto* fdExtension =
        static_cast<const clap_plugin_posix_fd_support*> (plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT));
    if (fdExtension == nullptr)
        return;

    // Erasing the current entry would invalidate the iterator of a loop over the member itself. A
    // descriptor added by a callback is first polled on the next turn.
    const auto registered = state->fileDescriptors; // a callback may register or unregister
    for (const auto& [fd, flags] : registered)
    {
        // The zero timeout keeps the turn from blocking. poll also counts hang-ups and errors, so
        // those reach on_fd too.
        pollfd ready{fd, (short)((flags & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0), 0};
        if (poll (&ready, 1, 0) > 0)
            fdExtension->on_fd (plugin, fd, CLAP_POSIX_FD_READ);
    }
}
} // namespace gouge::claptest
