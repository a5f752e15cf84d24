#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace gouge::render
{
/** The one way between the names a user hands the renderer and the file system's paths: a
    command-line word is the user's bytes and stays them (on Linux and macOS a path holds the
    bytes as they are, UTF-8 or not; on Windows the word is UTF-8 and becomes the wide name).
    Never through a wide string or the C locale, which refuse or change names in other scripts. */
std::filesystem::path pathFromArgument (std::string_view word);

/** name taken from folder when it is relative; an absolute name as it is, and any name as it is when
    folder is empty (the process's own working folder: a relative name stays relative, and works
    where the absolute one would pass the system's limit on a path). */
std::filesystem::path resolveAgainst (const std::filesystem::path& folder, const std::filesystem::path& name);

/** The path for a message or a comment line: its UTF-8 text, each byte that is not part of UTF-8
    and each byte of a control character (C0, DEL, C1: an escape sequence, a carriage return, a
    newline) shown as \xNN, so that a name can neither act on the user's terminal nor forge a line.
    Every message that names a file names it through this. */
juce::String describePath (const std::filesystem::path& path);

/** The path's bytes as the operating system's calls take them (UTF-8 on Windows). */
std::string pathBytes (const std::filesystem::path& path);

} // namespace gouge::render
