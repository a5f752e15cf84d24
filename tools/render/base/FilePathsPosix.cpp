#include "base/FilePaths.h"

// A name's bytes on Linux and macOS are the bytes the user typed: a name that is not UTF-8 still
// names its file.
namespace gouge::render
{
std::filesystem::path pathFromArgument (std::string_view word) { return std::filesystem::path (std::string (word)); }

std::string pathBytes (const std::filesystem::path& path) { return path.native(); }
} // namespace gouge::render
