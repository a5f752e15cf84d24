#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <filesystem>

typedef struct sf_private_tag SNDFILE;
struct SF_INFO;

namespace gouge::render
{
/** What the system says of a file: its kind, size, times and identity. Two looks at one file
    that differ in any of size, modification, change or identity saw two different contents: the
    change time moves with every write, even when the modification time is put back. */
struct FileIdentity
{
    bool ok = false;
    bool regular = false;
    bool folder = false;
    juce::String kind; // what a file that is not regular is ("a device")
    std::int64_t size = 0;
    std::int64_t modification = 0; // nanoseconds
    std::int64_t change = 0;       // the status change time (POSIX), the change time (Windows); nanoseconds
    std::uint64_t device = 0;
    std::uint64_t inode = 0; // the file's index on its volume

    bool sameContentAs (const FileIdentity& other) const noexcept
    {
        return ok && other.ok && size == other.size && modification == other.modification && change == other.change &&
               device == other.device && inode == other.inode;
    }
};

/** Opens a file for reading without waiting on it (a FIFO with no writer); the descriptor, or -1
    with errno set. Then makeBlocking before reading. */
int openForReading (const std::filesystem::path& file);
void makeBlocking (int fd);
void closeFile (int fd);

/** What the open descriptor is; and what the name now names, following links. */
FileIdentity identifyOpen (int fd);
FileIdentity identifyPath (const std::filesystem::path& file);

/** Reads up to count bytes at offset, not moving any shared position; the bytes read, or -1. */
std::int64_t readAt (int fd, void* buffer, std::int64_t count, std::int64_t offset);

/** libsndfile's own open of a file by its name (sf_open, or sf_wchar_open on Windows). */
SNDFILE* openSoundByName (const std::filesystem::path& file, SF_INFO& info);
} // namespace gouge::render
