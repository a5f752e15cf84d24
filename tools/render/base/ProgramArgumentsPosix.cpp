/*
 * Copies the words of argv from index 1 on, so argc 1 gives an empty list.
 */
#include "base/ProgramArguments.h"

namespace gouge::render
{
std::vector<std::string> commandLineWords (int argc, char** argv)
{
    std::vector<std::string> words;
    for (int index = 1; index < argc; ++index)
        words.emplace_back (argv[index]);
    return words;
}
} // namespace gouge::render
