// gouge-render: the plug-in's processor and editor, run offline from the command line.
#include "RenderCommand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <new>

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

namespace
{
#if JUCE_LINUX
// On a bare X server (Xvfb, no window manager) some atoms the windowing code asks for
// do not exist; those errors are harmless and must not end the process.
int ignoreXError (Display*, XErrorEvent*) { return 0; }
#endif
} // namespace

int main (int argc, char** argv)
{
#if JUCE_LINUX
    XSetErrorHandler (ignoreXError);
#endif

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
