#pragma once

#include "cli/RenderOptions.h"
#include "run/CutHistory.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace gouge::render
{
/** gouge-render as a function: reads the arguments (without the program name),
   does the work, prints to out and err, and returns the exit status. Each
   argument is the bytes the user typed; relative paths are taken from
   workingFolder (empty: they stay relative, to the process's own). Needs the
   JUCE GUI initialised on the calling (message) thread. */
int runCommand (const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder,
                std::ostream& out, std::ostream& err);

/** The result of one render; the output and the cuts of every block only when
   asked for (RenderOptions::keepWholeRender, for the demo's summary). */
struct RenderOutcome
{
    juce::AudioBuffer<float> output; // stereo, the main file's length
    CutHistory history;
    double sampleRate = 0.0;
    double realTimeMultiple = 0.0;
};
} // namespace gouge::render
