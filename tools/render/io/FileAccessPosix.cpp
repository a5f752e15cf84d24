/*
 * POSIX side of the file access functions, built on descriptors, stat and pread. Opening and
 * identifying are separate steps, so a caller can learn what a descriptor is before making it
 * blocking and reading from it.
 */
#include "io/FileAccess.h"

#include <sndfile.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gouge::render
{
namespace
{
#if JUCE_MAC
// Widened to 64 bits before multiplying; 2 s and 5 ns become 2000000005.
std::int64_t modifiedAt (const struct stat& info)
{
    return (std::int64_t)info.st_mtimespec.tv_sec * 1000000000 + info.st_mtimespec.tv_nsec;
}
std::int64_t changedAt (const struct stat& info)
{
    return (std::int64_t)info.st_ctimespec.tv_sec * 1000000000 + info.st_ctimespec.tv_nsec;
}
#else
std::int64_t modifiedAt (const struct stat& info)
{
    return (std::int64_t)info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
}
std::int64_t changedAt (const struct stat& info)
{
    return (std::int64_t)info.st_ctim.tv_sec * 1000000000 + info.st_ctim.tv_nsec;
}
#endif

FileIdentity fromStat (const struct stat& info)
{
    FileIdentity identity;
    identity.ok = true;
    identity.size = (std::int64_t)info.st_size;
    identity.modification = modifiedAt (info);
    identity.change = changedAt (info);
    identity.device = (std::uint64_t)info.st_dev;
    identity.inode = (std::uint64_t)info.st_ino;
    identity.regular = S_ISREG (info.st_mode);
    identity.folder = S_ISDIR (info.st_mode);
    // Filled in for regular files and folders too, where it reads "a device"; it only has meaning
    // once those two flags are false.
    identity.kind = S_ISFIFO (info.st_mode) ? "a FIFO or pipe" : S_ISSOCK (info.st_mode) ? "a socket" : "a device";
    return identity;
}
} // namespace

int openForReading (const std::filesystem::path& file)
{
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer, and
    // O_CLOEXEC keeps the descriptor out of programs started later.
    return ::open (file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// Clears just the one flag and writes the others back as they were.
void makeBlocking (int fd) { fcntl (fd, F_SETFL, fcntl (fd, F_GETFL) & ~O_NONBLOCK); }

void closeFile (int fd) { close (fd); }

FileIdentity identifyOpen (int fd)
{
    struct stat info
    {
    };
    // A failed call yields a default identity, whose ok is false, so sameContentAs can't match it.
    return fstat (fd, &info) == 0 ? fromStat (info) : FileIdentity{};
}

FileIdentity identifyPath (const std::filesystem::path& file)
{
    struct stat info
    {
    };
    return stat (file.c_str(), &info) == 0 ? fromStat (info) : FileIdentity{};
}

std::int64_t readAt (int fd, void* buffer, std::int64_t count, std::int64_t offset)
{
    for (;;)
    {
        const auto got = pread (fd, buffer, (size_t)count, (off_t)offset);
        // A read interrupted by a signal before any data arrived is repeated; other errors return
        // -1 with errno intact. A short count is passed on as it is.
        if (got >= 0 || errno != EINTR)
            return (std::int64_t)got;
    }
}

SNDFILE* openSoundByName (const std::filesystem::path& file, SF_INFO& info)
{
    return sf_open (file.c_str(), SFM_READ, &info);
}
} // namespace gouge::render
