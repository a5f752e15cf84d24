#pragma once

#include <juce_core/juce_core.h>

namespace gouge::presets
{
/** The program's arguments after its name, as text: on Windows from the wide command line (argv
    holds them in the ANSI code page, which turns every character outside it into '?'), elsewhere
    argv's bytes read as UTF-8. */
juce::StringArray commandLineArguments (int argc, char** argv);
} // namespace gouge::presets
