/*
 * Windows side of the same functions. Descriptors come from the C runtime, while identifying and
 * reading go through the system handle beneath them. Looking at an open descriptor and looking at
 * a name both end in identifyHandle, so the two results are filled in the same way.
 */
#include "io/FileAccess.h"

#include <windows.h>

// Has to come before sndfile.h, which declares sf_wchar_open only when this is set.
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#include <sndfile.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>

namespace gouge::render
{
namespace
{
std::int64_t nanoseconds (std::int64_t hundredsOfNanoseconds) { return hundredsOfNanoseconds * 100; }

std::int64_t nanoseconds (const FILETIME& time)
{
    return nanoseconds ((std::int64_t) (((std::uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime));
}

FileIdentity identifyHandle (HANDLE handle)
{
    FileIdentity identity;
    if (handle == INVALID_HANDLE_VALUE)
        return identity;

    const auto type = GetFileType (handle);
    if (type != FILE_TYPE_DISK)
    {
        // FILE_TYPE_UNKNOWN can be a real answer or a failure, and only the last error tells them
        // apart. Pipes and devices return here with size, times and identity left at zero.
        identity.ok = type != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
        identity.kind = type == FILE_TYPE_PIPE ? "a FIFO or pipe" : "a device";
        return identity;
    }

    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO basic{};
    // Both queries must succeed before anything is filled in, so a failure leaves ok false.
    if (! GetFileInformationByHandle (handle, &information) ||
        ! GetFileInformationByHandleEx (handle, FileBasicInfo, &basic, sizeof (basic)))
        return identity;

    identity.ok = true;
    identity.folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    identity.regular = ! identity.folder;
    identity.kind = "a device";
    // The size arrives in two 32-bit halves: high 1 and low 5 make 4294967301 bytes.
    identity.size = (std::int64_t) (((std::uint64_t)information.nFileSizeHigh << 32) | information.nFileSizeLow);
    identity.modification = nanoseconds (information.ftLastWriteTime);
    identity.change = nanoseconds (basic.ChangeTime.QuadPart);
    identity.device = information.dwVolumeSerialNumber;
    identity.inode = ((std::uint64_t)information.nFileIndexHigh << 32) | information.nFileIndexLow;
    return identity;
}
} // namespace

int openForReading (const std::filesystem::path& file)
{
    int fd = -1;
    // Denies no sharing, so other programs may keep the file open for writing. On failure fd is
    // -1.
    _wsopen_s (&fd, file.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0);
    return fd;
}

// Nothing to undo here, as openForReading asks for no non-blocking mode.
void makeBlocking (int) {}

void closeFile (int fd) { _close (fd); }

// The handle still belongs to fd and must not be closed separately.
FileIdentity identifyOpen (int fd) { return identifyHandle ((HANDLE)_get_osfhandle (fd)); }

FileIdentity identifyPath (const std::filesystem::path& file)
{
    // Asks for attributes only and shares everything, so the look does not get in the way of other
    // users of the file. FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder.
    const auto handle =
        CreateFileW (file.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const auto identity = identifyHandle (handle);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle (handle);
    return identity;
}

std::int64_t readAt (int fd, void* buffer, std::int64_t count, std::int64_t offset)
{
    OVERLAPPED at{};
    at.Offset = (DWORD)((std::uint64_t)offset & 0xffffffffu);
    at.OffsetHigh = (DWORD)((std::uint64_t)offset >> 32);
    DWORD got = 0;
    // Capped at 1 GiB to fit a DWORD, so a request for 3 GiB returns at most 1 GiB and the caller
    // must ask again for the rest.
    const auto wanted = (DWORD)(count < (std::int64_t)0x40000000 ? count : (std::int64_t)0x40000000);
    if (ReadFile ((HANDLE)_get_osfhandle (fd), buffer, wanted, &got, &at))
        return (std::int64_t)got;
    // Reading at or past the end is reported as an error when an offset is given; it becomes 0, as
    // pread returns.
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

SNDFILE* openSoundByName (const std::filesystem::path& file, SF_INFO& info)
{
    return sf_wchar_open (file.c_str(), SFM_READ, &info);
}
} // namespace gouge::render
