/*
 * Splits the process's wide command line in place of argv and converts each word after the first
 * to UTF-8; a failed split gives an empty list.
 */
#include "base/ProgramArguments.h"

#include <juce_core/juce_core.h>

#include <windows.h>
// shellapi.h needs the types windows.h declares: it comes second.
#include <shellapi.h>

namespace gouge::render
{
std::vector<std::string> commandLineWords (int argc, char** argv)
{
    std::vector<std::string> words;
    juce::ignoreUnused (argc, argv);
    int count = 0;
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int index = 1; index < count; ++index)
            words.push_back (juce::String (wide[index]).toStdString());
        // The split's result is the caller's to free, once the words are copied.
        LocalFree (wide);
    }
    return words;
}
} // namespace gouge::render
