#include "base/StandardStreams.h"

#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <io.h>

namespace gouge::render
{
// Windows hands out its own handles (CreateFileW, sockets) by other numbers than the standard
// ones, so JUCE's and libsndfile's files never take them; the C runtime's descriptors 0, 1 and 2
// can be taken by _open, so those are given NUL as on Linux and macOS.
bool guardStandardStreams() noexcept
{
    for (const int stream : {0, 1, 2})
    {
        // For 0, 1 and 2 the runtime answers -2 (no stream) without calling the invalid parameter handler.
        const auto handle = _get_osfhandle (stream);
        if (handle != -1 && handle != -2)
            continue;

        const int opened = _open ("NUL", (stream == 0 ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
        if (opened < 0)
            return false;
        if (opened != stream)
        {
            _dup2 (opened, stream);
            _close (opened);
        }
    }
    return true;
}

bool standardErrorIsTerminal() noexcept { return _isatty (_fileno (stderr)) != 0; }
} // namespace gouge::render
