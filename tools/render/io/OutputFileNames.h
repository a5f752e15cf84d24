#pragma once

// What an output file's shared code (OutputFile.cpp) and each system's own (OutputFilePosix.cpp,
// OutputFileWindows.cpp) say about names: the target's folder, the temporary name beside it, and
// what stands at a name.
#include "base/SystemError.h"

#include <juce_core/juce_core.h>

#include <filesystem>

namespace gouge::render::outputfile
{
/** The name in quotes, for a message. */
juce::String quotedPath (const std::filesystem::path& path);

std::filesystem::path folderOf (const std::filesystem::path& target);

/** A short hidden name for an unfinished file in the target's folder: short, so that a target whose
    name is near the file system's limit still gets one. */
std::filesystem::path newTemporaryName();

/** The same in the target's folder, as a path. */
std::filesystem::path temporaryNameBeside (const std::filesystem::path& target);

/** What stands at a name, seen the way a writer would see it. */
enum class Standing
{
    nothing,
    regularFile,
    folder,
    other, // a device, a FIFO, a socket
    danglingLink,
    unusable // the name cannot even be looked at: reason in error
};

struct NameStanding
{
    Standing standing = Standing::nothing;
    bool isLink = false;
    SystemError error;
};

// Each system's own (OutputFilePosix.cpp, OutputFileWindows.cpp):

NameStanding standingAt (const std::filesystem::path& path);

/** "a FIFO", "a socket", "a device": what stands at a name of Standing::other. */
juce::String describeOther (const std::filesystem::path& path);

bool endsInSeparator (const std::filesystem::path& path);

/** False when this process may not make files in folder, where the system can tell beforehand. */
bool mayCreateIn (const std::filesystem::path& folder);

/** Why a link at the name, or one that it leads to, is not followed (empty when there is none such):
    on Linux and macOS a link the kernel's protected_symlinks rule refuses to follow, one in a
    sticky folder that everyone may write to whose owner is neither this user nor the folder's.
    Windows has no such folders: links are made by administrators or in developer mode. */
juce::String describeRefusedLink (const std::filesystem::path& path);
} // namespace gouge::render::outputfile
