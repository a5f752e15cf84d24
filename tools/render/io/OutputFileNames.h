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

/** A short hidden name beside the target: short, so that a target whose name is near the file
    system's limit still gets one. */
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
} // namespace gouge::render::outputfile
