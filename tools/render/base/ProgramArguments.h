#pragma once

#include <string>
#include <vector>

namespace gouge::render
{
/** The arguments after the program's name as the user's bytes: on Windows the wide command line as
    UTF-8, elsewhere argv untouched (a name that is not UTF-8 still names its file). One per system
    (ProgramArgumentsPosix.cpp, ProgramArgumentsWindows.cpp). */
std::vector<std::string> commandLineWords (int argc, char** argv);
} // namespace gouge::render
