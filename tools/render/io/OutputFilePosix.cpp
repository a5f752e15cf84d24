// OutputFile on Linux and macOS: file descriptors, and a file put under its name by a link, which
// fails rather than replace a name that appeared meanwhile.
#include "io/OutputFile.h"

#include "base/FilePaths.h"
#include "io/OutputFileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#if JUCE_LINUX
#include <stdio.h> // renameat2, RENAME_NOREPLACE (glibc 2.28)
#endif

namespace gouge::render
{
namespace outputfile
{
namespace fs = std::filesystem;

NameStanding standingAt (const fs::path& path)
{
    NameStanding at;
    struct stat link
    {
    };
    if (lstat (path.c_str(), &link) != 0)
    {
        const int reason = errno;
        at.error = SystemError::fromErrno (reason);
        at.standing = reason == ENOENT ? Standing::nothing : Standing::unusable;
        return at;
    }

    struct stat info = link;
    if (S_ISLNK (link.st_mode))
    {
        at.isLink = true;
        if (stat (path.c_str(), &info) != 0)
        {
            at.standing = Standing::danglingLink;
            return at;
        }
    }

    at.standing = S_ISREG (info.st_mode)   ? Standing::regularFile
                  : S_ISDIR (info.st_mode) ? Standing::folder
                                           : Standing::other;
    return at;
}

juce::String describeOther (const fs::path& path)
{
    struct stat info
    {
    };
    stat (path.c_str(), &info);
    if (S_ISFIFO (info.st_mode))
        return "a FIFO";
    if (S_ISSOCK (info.st_mode))
        return "a socket";
    return "a device";
}

bool endsInSeparator (const fs::path& path) { return path.native().ends_with ('/'); }

bool mayCreateIn (const fs::path& folder) { return access (folder.c_str(), W_OK | X_OK) == 0; }
} // namespace outputfile

using namespace outputfile;

SystemError OutputFile::open()
{
#if JUCE_LINUX
    // An unnamed file in the target's folder: nothing to clean up, whatever ends the run.
    fd = ::open (folderOf (target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0)
        return {};
#endif
    for (int attempt = 0;; ++attempt)
    {
        const auto name = temporaryNameBeside (target);
        fd = ::open (name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            temporaryName = name;
            return {};
        }
        if (errno != EEXIST || attempt == 15)
            return SystemError::fromErrno (errno);
    }
}

OutputFile::~OutputFile()
{
    if (fd >= 0)
        close (fd);
    if (! committed && ! temporaryName.empty())
        unlink (temporaryName.c_str());
}

bool OutputFile::write (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const char*> (data);
    while (numBytes > 0)
    {
        const auto written = ::write (fd, bytes, numBytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            lastError = SystemError::fromErrno (written < 0 ? errno : ENOSPC);
            return false;
        }

        bytes += written;
        numBytes -= (size_t)written;
    }

    return true;
}

void OutputFile::startWriteBack()
{
#if JUCE_LINUX
    const auto end = (std::int64_t)lseek (fd, 0, SEEK_CUR);
    if (end > writeBackStarted)
        sync_file_range (fd, writeBackStarted, end - writeBackStarted, SYNC_FILE_RANGE_WRITE);
    writeBackStarted = juce::jmax (writeBackStarted, end);
#endif
}

juce::String OutputFile::flush (std::int64_t expectedBytes)
{
    // Flushed before it gets its name, so that a power cut cannot leave a named file without its data.
    if (fsync (fd) != 0)
    {
        lastError = SystemError::fromErrno (errno);
        return describeWriteFailure();
    }

    struct stat info
    {
    };
    const auto size = fstat (fd, &info) == 0 ? (std::int64_t)info.st_size : -1;
    if (size < expectedBytes)
        return "cannot write " + quotedPath (target) + ": the disk refused the data";

    return {};
}

SystemError OutputFile::moveUnderName()
{
    int linked = -1;
    if (temporaryName.empty())
    {
        const auto procName = "/proc/self/fd/" + std::to_string (fd);
        linked = linkat (AT_FDCWD, procName.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
#if JUCE_LINUX
        if (linked != 0 && errno == ENOENT) // no /proc: the same through the descriptor, where allowed
            linked = linkat (fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH);
#endif
    }
    else
    {
        linked = link (temporaryName.c_str(), target.c_str());
#if JUCE_LINUX
        if (linked != 0 && (errno == EPERM || errno == ENOTSUP)) // a file system without hard links
            linked = renameat2 (AT_FDCWD, temporaryName.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
#endif
    }

    if (linked != 0)
        return SystemError::fromErrno (errno);

    if (! temporaryName.empty())
        unlink (temporaryName.c_str());
    committed = true;
    temporaryName.clear();
    return close (std::exchange (fd, -1)) == 0 ? SystemError() : SystemError::fromErrno (errno);
}

SystemError OutputFile::replaceTarget (const fs::path& finalTarget)
{
    // The new file keeps the old one's permission bits, and its owner where this run may give it.
    struct stat old
    {
    };
    if (stat (finalTarget.c_str(), &old) == 0)
    {
        fchmod (fd, old.st_mode & 07777);
        if (geteuid() == 0) [[maybe_unused]]
            const auto ignored = fchown (fd, old.st_uid, old.st_gid);
    }

    if (temporaryName.empty())
    {
        // An unnamed file gets a temporary name first: rename is what replaces a name in one step.
        const auto procName = "/proc/self/fd/" + std::to_string (fd);
        for (int attempt = 0; attempt < 16 && temporaryName.empty(); ++attempt)
        {
            const auto name = temporaryNameBeside (finalTarget);
            if (linkat (AT_FDCWD, procName.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                temporaryName = name;
            else if (errno != EEXIST)
                return SystemError::fromErrno (errno);
        }
    }

    if (rename (temporaryName.c_str(), finalTarget.c_str()) != 0)
        return SystemError::fromErrno (errno);

    committed = true;
    temporaryName.clear();
    return close (std::exchange (fd, -1)) == 0 ? SystemError() : SystemError::fromErrno (errno);
}
} // namespace gouge::render
