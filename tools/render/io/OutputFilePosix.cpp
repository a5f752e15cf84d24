// OutputFile on Linux and macOS: file descriptors, every name taken within its folder's descriptor,
// and a file put under its name by a link, which fails rather than replace a name that appeared
// meanwhile.
#include "io/OutputFile.h"

#include "base/FilePaths.h"
#include "base/Interruption.h"
#include "io/OutputFileNames.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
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

namespace
{
#ifdef O_PATH
constexpr int folderOpenFlags = O_PATH | O_DIRECTORY | O_CLOEXEC; // needs no read permission
#else
constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

int openFolder (int within, const fs::path& folder) { return openat (within, folder.c_str(), folderOpenFlags); }

/** Where a chain of links from a name ends: its folder (a descriptor of its own) and its name there. */
struct LinkEnd
{
    int folder = -1;
    fs::path name;
    int error = 0;        // errno, when the chain could not be followed
    fs::path refusedLink; // the link protected_symlinks would refuse, when one was met
    uid_t refusedOwner = 0;
};

/** Follows the links from name in folder (not taken over) to the first name that is not one, each
    link read once and checked as the kernel's protected_symlinks rule checks it: in a sticky folder
    that everyone may write to, a link is followed only when this user or the folder's owner owns it.
    shownAs is the name's path, for the message. */
LinkEnd followLinks (int folder, fs::path name, fs::path shownAs)
{
    LinkEnd end;
    end.folder = fcntl (folder, F_DUPFD_CLOEXEC, 0);
    for (int hop = 0; end.folder >= 0; ++hop)
    {
        struct stat entry
        {
        };
        if (fstatat (end.folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (errno != ENOENT)
                end.error = errno;
            break; // nothing there: the chain ends at this name
        }
        if (! S_ISLNK (entry.st_mode))
            break;
        if (hop == 40)
        {
            end.error = ELOOP;
            break;
        }

        struct stat holder
        {
        };
        if (fstat (end.folder, &holder) != 0)
        {
            end.error = errno;
            break;
        }
        if ((holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0 && entry.st_uid != geteuid() &&
            entry.st_uid != holder.st_uid)
        {
            end.refusedLink = shownAs;
            end.refusedOwner = entry.st_uid;
            break;
        }

        std::string content ((size_t)entry.st_size + 256, '\0');
        const auto length = readlinkat (end.folder, name.c_str(), content.data(), content.size());
        if (length < 0 || (size_t)length >= content.size())
        {
            end.error = length < 0 ? errno : ENAMETOOLONG;
            break;
        }
        content.resize ((size_t)length);

        const fs::path next (content);
        shownAs = next.is_absolute() ? next : shownAs.parent_path() / next;
        name = next.filename();
        if (name.empty() || name == "." || name == "..")
        {
            end.error = EISDIR; // a link to a folder
            break;
        }
        const int nextFolder = next.has_parent_path()
                                   ? openFolder (next.is_absolute() ? AT_FDCWD : end.folder, next.parent_path())
                                   : fcntl (end.folder, F_DUPFD_CLOEXEC, 0);
        close (end.folder);
        end.folder = nextFolder;
        if (nextFolder < 0)
            end.error = errno;
    }

    end.name = name;
    if (end.error != 0 || ! end.refusedLink.empty())
    {
        if (end.folder >= 0)
            close (end.folder);
        end.folder = -1;
    }
    return end;
}
} // namespace

juce::String describeRefusedLink (const fs::path& path)
{
    const int folder = openFolder (AT_FDCWD, folderOf (path));
    if (folder < 0)
        return {};
    const auto end = followLinks (folder, path.filename(), path);
    close (folder);
    if (end.refusedLink.empty())
        return {};

    return quotedPath (end.refusedLink) + " is a link that another user (uid " + juce::String ((int)end.refusedOwner) +
           ") left in a shared folder (sticky, and everyone may write to it): gouge-render does not follow it, as "
           "the system's protected_symlinks rule would not; remove the link or name another file";
}
} // namespace outputfile

using namespace outputfile;

namespace
{
/** Tests force the named temporary file of a file system without unnamed ones. */
bool namedTemporaryForced()
{
    const char* value = std::getenv ("GOUGE_RENDER_NAMED_TEMPORARY");
    return value != nullptr && *value != '\0' && std::string (value) != "0";
}

std::string descriptorName (int fd) { return "/proc/self/fd/" + std::to_string (fd); }
} // namespace

SystemError OutputFile::open()
{
    folder = openFolder (AT_FDCWD, folderOf (target));
    if (folder < 0)
        return SystemError::fromErrno (errno);
    temporaryIn = folder;

#if JUCE_LINUX
    // An unnamed file in the target's folder: nothing to clean up, whatever ends the run.
    if (! namedTemporaryForced())
    {
        fd = openat (folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0)
            return {};
    }
#endif
    for (int attempt = 0;; ++attempt)
    {
        // Remembered before it exists: a signal that any thread takes once it does removes it.
        const auto name = newTemporaryName();
        const int slot = unfinishedfiles::remember (folder, name.c_str());
        fd = openat (folder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            temporaryName = name;
            unfinishedSlot = slot;
            return {};
        }
        const int reason = errno;
        unfinishedfiles::forget (slot);
        if (reason != EEXIST || attempt == 15)
            return SystemError::fromErrno (reason);
    }
}

OutputFile::~OutputFile()
{
    if (fd >= 0)
        close (fd);
    if (! committed && ! temporaryName.empty())
        unlinkat (temporaryIn, temporaryName.c_str(), 0);
    unfinishedfiles::forget (unfinishedSlot);
    for (const int open : {linkedFolder, folder})
        if (open >= 0)
            close (open);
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
    const auto name = target.filename();
    int linked = -1;
    if (temporaryName.empty())
    {
        linked = linkat (AT_FDCWD, descriptorName (fd).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
#if JUCE_LINUX
        if (linked != 0 && errno == ENOENT) // no /proc: the same through the descriptor, where allowed
            linked = linkat (fd, "", folder, name.c_str(), AT_EMPTY_PATH);
#endif
    }
    else
    {
        linked = linkat (temporaryIn, temporaryName.c_str(), folder, name.c_str(), 0);
#if JUCE_LINUX
        if (linked != 0 && (errno == EPERM || errno == ENOTSUP)) // a file system without hard links
            linked = renameat2 (temporaryIn, temporaryName.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
#endif
    }

    if (linked != 0)
        return SystemError::fromErrno (errno);

    if (! temporaryName.empty())
        unlinkat (temporaryIn, temporaryName.c_str(), 0);
    committed = true;
    temporaryName.clear();
    unfinishedfiles::forget (std::exchange (unfinishedSlot, -1));
    return close (std::exchange (fd, -1)) == 0 ? SystemError() : SystemError::fromErrno (errno);
}

SystemError OutputFile::replaceTarget()
{
    // A link at the name is followed here, each step checked (followLinks), never resolved as a path.
    const auto end = followLinks (folder, target.filename(), target);
    if (! end.refusedLink.empty())
        return SystemError::fromErrno (EPERM);
    if (end.error != 0)
        return SystemError::fromErrno (end.error);
    linkedFolder = end.folder;

    // The new file keeps the old one's permission bits, and its owner where this run may give it.
    struct stat old
    {
    };
    if (fstatat (linkedFolder, end.name.c_str(), &old, 0) == 0)
    {
        fchmod (fd, old.st_mode & 07777);
        if (geteuid() == 0) [[maybe_unused]]
            const auto ignored = fchown (fd, old.st_uid, old.st_gid);
    }

    if (temporaryName.empty())
    {
        // An unnamed file gets a temporary name first, beside the file it replaces: rename is what
        // replaces a name in one step.
        for (int attempt = 0; attempt < 16 && temporaryName.empty(); ++attempt)
        {
            const auto name = newTemporaryName();
            const int slot = unfinishedfiles::remember (linkedFolder, name.c_str()); // before it exists, as in open
            if (linkat (AT_FDCWD, descriptorName (fd).c_str(), linkedFolder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            {
                temporaryName = name;
                temporaryIn = linkedFolder;
                unfinishedSlot = slot;
                break;
            }
            const int reason = errno;
            unfinishedfiles::forget (slot);
            if (reason != EEXIST)
                return SystemError::fromErrno (reason);
        }
    }

    if (renameat (temporaryIn, temporaryName.c_str(), linkedFolder, end.name.c_str()) != 0)
        return SystemError::fromErrno (errno);

    committed = true;
    temporaryName.clear();
    unfinishedfiles::forget (std::exchange (unfinishedSlot, -1));
    return close (std::exchange (fd, -1)) == 0 ? SystemError() : SystemError::fromErrno (errno);
}
} // namespace gouge::render
