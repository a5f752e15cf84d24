#pragma once

#include "base/SystemError.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <memory>

namespace gouge::render
{
/** One output of a run, written where nobody sees it and put under its name only once complete.
    On Linux the file has no name at all until commit() (O_TMPFILE, then linkat), so even SIGKILL
    or a power cut leaves nothing; elsewhere, or on a file system without unnamed files (NFS, SMB,
    vfat, FUSE; the environment variable GOUGE_RENDER_NAMED_TEMPORARY=1 forces this way for tests),
    it has a short hidden temporary name in the target's folder (a leading dot, and on Windows the
    hidden attribute) that the destructor removes: the run turns the ways a user ends it into an
    orderly stop (InterruptionWatch), and on Linux and macOS every other signal whose default is to
    end the process removes the name before it ends it (unfinishedfiles::remember); only SIGKILL,
    which nothing can catch, leaves it there. Every write and the final flush are checked; a failure names the
    target. Each system's own calls live in OutputFilePosix.cpp and OutputFileWindows.cpp. */
class OutputFile
{
public:
    ~OutputFile();

    /** What may stand at a target's name: nothing, or a regular file (with replace). A folder, a
        name ending in a separator, a device, a FIFO, a socket or a link to one is refused, and so is
        a link the system's protected_symlinks rule would not follow (one that another user left in a
        sticky folder everyone may write to, /tmp for one). */
    static juce::String checkTarget (const std::filesystem::path& target, bool replace);

    /** Starts the file for target in target's folder; nullptr and the error on failure. */
    static std::unique_ptr<OutputFile> create (const std::filesystem::path& target, bool replace, juce::String& error);

    /** The open file, for a writer that takes a descriptor (libsndfile). */
    int descriptor() const noexcept { return fd; }

    const std::filesystem::path& getTarget() const noexcept { return target; }

    /** Writes all of data at the current position; false when the disk refused some of it. */
    bool write (const void* data, size_t numBytes);

    /** The one-line error for a refused write, naming the target and the reason. */
    juce::String describeWriteFailure() const;

    /** Starts writing what the file holds so far to the disk, without waiting (Linux), so that the
        flush at the end has little left to wait for. */
    void startWriteBack();

    /** Flushes to the disk and checks the file holds at least expectedBytes. */
    juce::String flush (std::int64_t expectedBytes = 0);

    /** Puts the flushed file under its name: without replace, fails with "already exists" if the
        name appeared meanwhile; with replace, over a regular file, keeping its permission bits (and
        its owner, where allowed). */
    juce::String commit();

    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

private:
    OutputFile (std::filesystem::path target, bool replace);

    juce::String placeUnderName();
    juce::String describePlacingFailure (const SystemError& failure) const;

    // Each system's own. open starts the unfinished file; the other two put it under its name (the
    // first failing with alreadyExists when a file has the name), set committed and close it;
    // replaceTarget puts it over the file a link at the name leads to, where it may follow the link.
    SystemError open();
    SystemError moveUnderName();
    SystemError replaceTarget();

    std::filesystem::path target;
    bool replace;
    int fd = -1;
    // Linux and macOS: the target's folder, open from the start, and every name below is taken within
    // a folder's descriptor: the folder cannot be swapped under the run, and a name works however deep
    // the working folder is. Windows: paths.
    int folder = -1;
    int linkedFolder = -1;               // the folder a link at the target led to, open, when it is not folder
    int temporaryIn = -1;                // folder or linkedFolder: where the temporary name is
    int unfinishedSlot = -1;             // the temporary name among the files removed whatever signal ends the run
    std::filesystem::path temporaryName; // empty for an unnamed (O_TMPFILE) file; Linux and macOS: a name
                                         // within temporaryIn, Windows: the whole path
    bool committed = false;
    SystemError lastError;
    std::int64_t writeBackStarted = 0; // bytes from the start already handed to the disk
};
} // namespace gouge::render
