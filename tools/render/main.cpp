// gouge-render: the plug-in's processor and editor, run offline from the command line.
#include "BareXServer.h"
#include "RenderCommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <new>

int main (int argc, char** argv)
{
    gouge::surviveBareXServerErrors();

    juce::StringArray arguments;
    for (int index = 1; index < argc; ++index)
        arguments.add (juce::String::fromUTF8 (argv[index]));

    try
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return gouge::render::runCommand (arguments, juce::File::getCurrentWorkingDirectory(), std::cout, std::cerr);
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "gouge-render: not enough memory for these files\n";
        return gouge::render::exitFailure;
    }
}
