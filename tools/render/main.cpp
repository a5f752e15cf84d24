// gouge-render: the plug-in's processor and editor, run offline from the
// command line.
#include "BareXServer.h"
#include "RenderCommand.h"
#include "base/FilePaths.h"
#include "base/ProgramArguments.h"
#include "base/StandardStreams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace
{
} // namespace

int main (int argc, char** argv)
{
    // Before anything opens a file: none may take a closed standard stream's number.
    if (! gouge::render::guardStandardStreams())
        return gouge::render::exitFailure;
    gouge::surviveBareXServerErrors();
    const auto arguments = gouge::render::commandLineWords (argc, argv);

    try
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        // No working folder: relative names stay relative to the process's own, which works where its
        // absolute name would be longer than the system takes (a folder deeper than PATH_MAX).
        return gouge::render::runCommand (arguments, {}, std::cout, std::cerr);
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "gouge-render: not enough memory for these files\n";
        return gouge::render::exitFailure;
    }
}
