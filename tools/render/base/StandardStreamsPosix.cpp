#include "base/StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace gouge::render
{
bool guardStandardStreams() noexcept
{
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    {
        if (fcntl (stream, F_GETFD) != -1 || errno != EBADF)
            continue;

        // The lowest free number, which is this one: the ones below it are open by now.
        const int opened = open ("/dev/null", stream == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened < 0)
            return false;
        if (opened != stream)
        {
            dup2 (opened, stream);
            close (opened);
        }
    }
    return true;
}

bool standardErrorIsTerminal() noexcept { return isatty (fileno (stderr)) != 0; }
} // namespace gouge::render
