#include "base/FilePaths.h"

// On Windows a name is UTF-16: the bytes the renderer passes around are its UTF-8.
namespace gouge::render
{
std::filesystem::path pathFromArgument (std::string_view word)
{
    return std::filesystem::path (std::u8string (reinterpret_cast<const char8_t*> (word.data()), word.size()));
}

std::string pathBytes (const std::filesystem::path& path)
{
    const auto text = path.u8string();
    return std::string (reinterpret_cast<const char*> (text.data()), text.size());
}
} // namespace gouge::render
