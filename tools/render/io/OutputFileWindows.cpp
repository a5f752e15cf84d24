// OutputFile on Windows: a hidden temporary file beside the target, written through a C runtime
// descriptor (what libsndfile takes) and moved under its name once closed.
#include "io/OutputFile.h"

#include "base/FilePaths.h"
#include "io/OutputFileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <utility>
#include <windows.h>

namespace gouge::render
{
namespace outputfile
{
namespace fs = std::filesystem;

NameStanding standingAt (const fs::path& path)
{
    NameStanding at;
    std::error_code code;
    at.isLink = fs::is_symlink (fs::symlink_status (path, code));
    const auto status = fs::status (path, code);
    at.error = SystemError::fromErrorCode (code);
    if (status.type() == fs::file_type::not_found)
        at.standing = at.isLink ? Standing::danglingLink : Standing::nothing;
    else if (code)
        at.standing = Standing::unusable;
    else if (status.type() == fs::file_type::regular)
        at.standing = Standing::regularFile;
    else
        at.standing = status.type() == fs::file_type::directory ? Standing::folder : Standing::other;
    return at;
}

juce::String describeOther (const fs::path&) { return "a device"; }

bool endsInSeparator (const fs::path& path)
{
    const auto& name = path.native();
    return name.ends_with (L'/') || name.ends_with (L'\\');
}

// Windows says whether a folder takes new files only when one is made there: OutputFile::create
// reads an access-denied refusal as "not writable".
bool mayCreateIn (const fs::path&) { return true; }

// No folder on Windows is sticky and shared the way /tmp is, and no rule like protected_symlinks
// guards one: folders shared between users are guarded by their access lists, and making a link
// needs an administrator or developer mode.
juce::String describeRefusedLink (const fs::path&) { return {}; }
} // namespace outputfile

using namespace outputfile;

namespace
{
SystemError lastWindowsError() { return SystemError::fromSystem ((int)GetLastError()); }

/** Takes the hidden attribute off a file, before it goes under the target's name: the attribute
    would go with it. */
void unhide (const fs::path& file)
{
    const auto attributes = GetFileAttributesW (file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW (file.c_str(), attributes & ~(DWORD)FILE_ATTRIBUTE_HIDDEN);
}
} // namespace

SystemError OutputFile::open()
{
    for (int attempt = 0;; ++attempt)
    {
        const auto name = temporaryNameBeside (target);
        // Hidden, as the leading dot hides it on the other systems.
        const auto handle = CreateFileW (name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
        {
            const auto failure = lastWindowsError();
            if (failure.kind() != SystemError::Kind::alreadyExists || attempt == 15)
                return failure;
            continue;
        }

        temporaryName = name;
        fd = _open_osfhandle ((intptr_t)handle, _O_RDWR | _O_BINARY);
        if (fd < 0)
        {
            CloseHandle (handle);
            return SystemError::fromErrno (errno); // the destructor removes the name
        }
        return {};
    }
}

OutputFile::~OutputFile()
{
    if (fd >= 0)
        _close (fd);
    if (! committed && ! temporaryName.empty())
        DeleteFileW (temporaryName.c_str());
}

bool OutputFile::write (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const char*> (data);
    while (numBytes > 0)
    {
        const auto written = _write (fd, bytes, (unsigned int)juce::jmin (numBytes, (size_t)1 << 30));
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

void OutputFile::startWriteBack() {}

juce::String OutputFile::flush (std::int64_t expectedBytes)
{
    if (_commit (fd) != 0)
    {
        lastError = SystemError::fromErrno (errno);
        return describeWriteFailure();
    }
    if (_filelengthi64 (fd) < expectedBytes)
        return "cannot write " + quotedPath (target) + ": the disk refused the data";

    return {};
}

SystemError OutputFile::moveUnderName()
{
    // Windows moves a closed file; without MOVEFILE_REPLACE_EXISTING it fails on a name already there.
    if (fd >= 0)
        _close (std::exchange (fd, -1));
    unhide (temporaryName);
    if (MoveFileExW (temporaryName.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) == 0)
        return lastWindowsError();

    committed = true;
    temporaryName.clear();
    return {};
}

SystemError OutputFile::replaceTarget()
{
    // A link to a regular file: the file it names is replaced, the link stays. Windows has no sticky
    // folders shared between users (describeRefusedLink), and making a link needs an administrator or
    // developer mode, so the link is resolved as a path.
    std::error_code code;
    const auto finalTarget = fs::is_symlink (fs::symlink_status (target, code)) ? fs::canonical (target, code) : target;
    if (code)
        return SystemError::fromErrorCode (code);

    if (fd >= 0)
        _close (std::exchange (fd, -1));
    unhide (temporaryName);
    if (MoveFileExW (temporaryName.c_str(), finalTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
        0)
        return lastWindowsError();

    committed = true;
    temporaryName.clear();
    return {};
}
} // namespace gouge::render
