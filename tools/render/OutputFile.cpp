#include "OutputFile.h"

#include "FilePaths.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#if JUCE_WINDOWS
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if JUCE_LINUX
#include <stdio.h> // renameat2, RENAME_NOREPLACE (glibc 2.28)
#endif

namespace gouge::render
{
namespace
{
namespace fs = std::filesystem;

juce::String quotedPath (const fs::path& path) { return "'" + describePath (path) + "'"; }

juce::String systemReason (int error) { return juce::String::fromUTF8 (std::strerror (error)); }

fs::path folderOf (const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path ("."); }

/** A short hidden name beside the target: short, so that a target whose name is near the
    file system's limit still gets one. */
fs::path temporaryNameBeside (const fs::path& target)
{
    static std::mt19937_64 random (std::random_device{}());
    return folderOf (target) / (".gouge-render-" + std::to_string (random() % 1000000000000ull) + ".part");
}

bool endsInSeparator (const fs::path& path)
{
    const auto bytes = pathBytes (path);
#if JUCE_WINDOWS
    return ! bytes.empty() && (bytes.back() == '/' || bytes.back() == '\\');
#else
    return ! bytes.empty() && bytes.back() == '/';
#endif
}

/** What stands at a name, seen the way a writer would see it. */
enum class Standing
{
    nothing,
    regularFile,
    folder,
    other, // a device, a FIFO, a socket
    danglingLink,
    unusable // the name cannot even be looked at: reason in the error
};

#if JUCE_WINDOWS
Standing standingAt (const fs::path& path, int& error, bool& isLink)
{
    std::error_code code;
    isLink = fs::is_symlink (fs::symlink_status (path, code));
    const auto status = fs::status (path, code);
    error = code.value();
    if (status.type() == fs::file_type::not_found)
        return isLink ? Standing::danglingLink : Standing::nothing;
    if (code)
        return Standing::unusable;
    if (status.type() == fs::file_type::regular)
        return Standing::regularFile;
    return status.type() == fs::file_type::directory ? Standing::folder : Standing::other;
}
#else
Standing standingAt (const fs::path& path, int& error, bool& isLink)
{
    struct stat link
    {
    };
    error = 0;
    isLink = false;
    if (lstat (path.c_str(), &link) != 0)
    {
        error = errno;
        return error == ENOENT ? Standing::nothing : Standing::unusable;
    }

    struct stat info = link;
    if (S_ISLNK (link.st_mode))
    {
        isLink = true;
        if (stat (path.c_str(), &info) != 0)
            return Standing::danglingLink;
    }

    if (S_ISREG (info.st_mode))
        return Standing::regularFile;
    return S_ISDIR (info.st_mode) ? Standing::folder : Standing::other;
}
#endif

juce::String describeOther (const fs::path& path)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (path);
    return "a device";
#else
    struct stat info
    {
    };
    stat (path.c_str(), &info);
    if (S_ISFIFO (info.st_mode))
        return "a FIFO";
    if (S_ISSOCK (info.st_mode))
        return "a socket";
    return "a device";
#endif
}
} // namespace

juce::String OutputFile::checkTarget (const fs::path& target, bool replace)
{
    const auto name = quotedPath (target);
    if (endsInSeparator (target))
        return name + " ends in a separator: name the file, not a folder (for example " +
               quotedPath (target / "out.wav") + ")";

    int error = 0;
    bool isLink = false;
    const auto folder = folderOf (target);
    switch (standingAt (folder, error, isLink))
    {
        case Standing::folder:
            break;
        case Standing::nothing:
        case Standing::danglingLink:
            return "the folder " + quotedPath (folder) + " does not exist";
        case Standing::unusable:
            return "the folder " + quotedPath (folder) + " cannot be used: " + systemReason (error);
        case Standing::regularFile:
        case Standing::other:
            return quotedPath (folder) + " is not a folder";
    }

#if ! JUCE_WINDOWS
    if (access (folder.c_str(), W_OK | X_OK) != 0)
        return "the folder " + quotedPath (folder) + " is not writable";
#endif

    switch (standingAt (target, error, isLink))
    {
        case Standing::nothing:
            return {};
        case Standing::regularFile:
            return replace ? juce::String() : name + " already exists (use --force to replace it)";
        case Standing::folder:
            return name + " is a folder";
        case Standing::other:
            return name + (isLink ? " is a link to " : " is ") + describeOther (target) +
                   ", not a regular file; gouge-render writes only regular files";
        case Standing::danglingLink:
            return name + " is a link to nothing; remove it or name another file";
        case Standing::unusable:
            return error == ENAMETOOLONG ? name + ": the name is longer than the file system allows"
                                         : name + " cannot be used: " + systemReason (error);
    }

    return {};
}

OutputFile::OutputFile (fs::path targetPath, bool replaceExisting)
    : target (std::move (targetPath))
    , replace (replaceExisting)
{
}

std::unique_ptr<OutputFile> OutputFile::create (const fs::path& target, bool replace, juce::String& error)
{
    if (error = checkTarget (target, replace); error.isNotEmpty())
        return nullptr;

    std::unique_ptr<OutputFile> file (new OutputFile (target, replace));
#if JUCE_LINUX
    // An unnamed file in the target's folder: nothing to clean up, whatever ends the run.
    file->fd = open (folderOf (target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#endif
    for (int attempt = 0; file->fd < 0 && attempt < 16; ++attempt)
    {
        const auto name = temporaryNameBeside (target);
#if JUCE_WINDOWS
        _wsopen_s (&file->fd, name.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE);
#else
        file->fd = open (name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
#endif
        if (file->fd >= 0)
            file->temporaryName = name;
        else if (errno != EEXIST)
            break;
    }

    if (file->fd < 0)
    {
        error = "cannot write " + quotedPath (target) + ": " + systemReason (errno);
        return nullptr;
    }

    return file;
}

OutputFile::~OutputFile()
{
#if JUCE_WINDOWS
    if (fd >= 0)
        _close (fd);
    if (! committed && ! temporaryName.empty())
        _wunlink (temporaryName.c_str());
#else
    if (fd >= 0)
        close (fd);
    if (! committed && ! temporaryName.empty())
        unlink (temporaryName.c_str());
#endif
}

bool OutputFile::write (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const char*> (data);
    while (numBytes > 0)
    {
#if JUCE_WINDOWS
        const auto written = _write (fd, bytes, (unsigned int)juce::jmin (numBytes, (size_t)1 << 30));
#else
        const auto written = ::write (fd, bytes, numBytes);
#endif
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            lastError = written < 0 ? errno : ENOSPC;
            return false;
        }

        bytes += written;
        numBytes -= (size_t)written;
    }

    return true;
}

juce::String OutputFile::describeWriteFailure() const
{
    const bool diskFull = lastError == ENOSPC || lastError == EFBIG
#ifdef EDQUOT
                          || lastError == EDQUOT
#endif
        ;
    return "cannot write " + quotedPath (target) + ": " +
           (diskFull ? "the disk refused the data (" + systemReason (lastError) + ")" : systemReason (lastError));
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
#if JUCE_WINDOWS
    const bool flushed = _commit (fd) == 0;
    const auto size = _lseeki64 (fd, 0, SEEK_END);
#else
    // Flushed before it gets its name, so that a power cut cannot leave a named file without its data.
    const bool flushed = fsync (fd) == 0;
    struct stat info
    {
    };
    const auto size = fstat (fd, &info) == 0 ? (std::int64_t)info.st_size : -1;
#endif
    if (! flushed)
    {
        lastError = errno;
        return describeWriteFailure();
    }
    if (size < expectedBytes)
        return "cannot write " + quotedPath (target) + ": the disk refused the data";

    return {};
}

juce::String OutputFile::commit()
{
    jassert (! committed);
    return placeUnderName();
}

juce::String OutputFile::placeUnderName()
{
    const auto alreadyExists = [this] { return quotedPath (target) + " already exists (use --force to replace it)"; };
    const auto cannotPlace = [this] (int error)
    {
        return "cannot write " + quotedPath (target) + ": the finished file could not be put in place (" +
               systemReason (error) + ")";
    };

    int error = 0;
    bool isLink = false;
    const auto standing = standingAt (target, error, isLink);
    if (standing != Standing::nothing)
    {
        if (standing != Standing::regularFile)
            return checkTarget (target, replace);
        if (! replace)
            return alreadyExists();

        // A link to a regular file: the file it names is replaced, the link stays.
        std::error_code code;
        const auto finalTarget = isLink ? fs::canonical (target, code) : target;
        return code ? cannotPlace (code.value()) : replaceTarget (finalTarget);
    }

#if JUCE_WINDOWS
    _close (fd);
    fd = -1;
    if (MoveFileExW (temporaryName.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) == 0)
    {
        const auto code = GetLastError();
        if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
            return replace ? replaceTarget (target) : alreadyExists();
        return cannotPlace (EIO);
    }
    committed = true;
    return {};
#else
    // Linking fails if the name appeared meanwhile: of two runs racing for one name, one wins.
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
    {
        const int linkError = errno;
        if (linkError == EEXIST)
            return replace ? placeUnderName() : alreadyExists();
        return linkError == ENAMETOOLONG ? quotedPath (target) + ": the name is longer than the file system allows"
                                         : cannotPlace (linkError);
    }

    if (! temporaryName.empty())
        unlink (temporaryName.c_str());
    committed = true;
    temporaryName.clear();
    return close (std::exchange (fd, -1)) == 0 ? juce::String() : cannotPlace (errno);
#endif
}

juce::String OutputFile::replaceTarget (const fs::path& finalTarget)
{
#if JUCE_WINDOWS
    if (fd >= 0)
        _close (std::exchange (fd, -1));
    if (MoveFileExW (temporaryName.c_str(), finalTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
        0)
        return "cannot write " + quotedPath (target) + ": the finished file could not be put in place";
    committed = true;
    return {};
#else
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
                return "cannot write " + quotedPath (target) + ": the finished file could not be put in place (" +
                       systemReason (errno) + ")";
        }
    }

    if (rename (temporaryName.c_str(), finalTarget.c_str()) != 0)
        return "cannot write " + quotedPath (target) + ": the finished file could not be put in place (" +
               systemReason (errno) + ")";

    committed = true;
    temporaryName.clear();
    return close (std::exchange (fd, -1)) == 0 ? juce::String()
                                               : "cannot write " + quotedPath (target) + ": " + systemReason (errno);
#endif
}
} // namespace gouge::render
