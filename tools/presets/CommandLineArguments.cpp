#include "CommandLineArguments.h"

#if JUCE_WINDOWS
#include <windows.h>
// shellapi.h needs the types windows.h declares: it comes second.
#include <shellapi.h>
#endif

namespace gouge::presets
{
#if JUCE_WINDOWS
juce::StringArray commandLineArguments (int, char**)
{
    juce::StringArray arguments;
    int count = 0;
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int index = 1; index < count; ++index)
            arguments.add (juce::String (wide[index]));
        LocalFree (wide);
    }
    return arguments;
}
#else
juce::StringArray commandLineArguments (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int index = 1; index < argc; ++index)
        arguments.add (juce::String::fromUTF8 (argv[index]));
    return arguments;
}
#endif
} // namespace gouge::presets
