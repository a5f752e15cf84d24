// gouge-render: the plug-in's processor and editor, run offline from the
// command line.
#include "BareXServer.h"
#include "RenderCommand.h"
#include "base/FilePaths.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#if JUCE_WINDOWS
#include <windows.h>
// shellapi.h needs the types windows.h declares: it comes second.
#include <shellapi.h>
#endif

namespace
{
/** The arguments as the user's bytes: on Windows the wide command line as
   UTF-8, elsewhere argv untouched (a name that is not UTF-8 still names its
   file). */
std::vector<std::string> commandLineWords (int argc, char** argv)
{
    std::vector<std::string> words;
#if JUCE_WINDOWS
    juce::ignoreUnused (argc, argv);
    int count = 0;
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int index = 1; index < count; ++index)
            words.push_back (juce::String (wide[index]).toStdString());
        LocalFree (wide);
    }
#else
    for (int index = 1; index < argc; ++index)
        words.emplace_back (argv[index]);
#endif
    return words;
}
} // namespace

int main (int argc, char** argv)
{
    gouge::surviveBareXServerErrors();
    const auto arguments = commandLineWords (argc, argv);

    try
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        std::error_code error;
        const auto workingFolder = std::filesystem::current_path (error);
        return gouge::render::runCommand (arguments, workingFolder, std::cout, std::cerr);
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "gouge-render: not enough memory for these files\n";
        return gouge::render::exitFailure;
    }
}
