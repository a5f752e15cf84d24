#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gouge::render
{
/** Exit codes of gouge-render. */
inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1; // a file could not be read, written or used
inline constexpr int exitUsage = 2;   // the command line itself is wrong

/** One parameter value given on the command line, in the parameter's own units. */
struct ParameterSetting
{
    juce::String optionName; // as typed, e.g. "--amount"
    juce::String parameterId;
    float value = 0.0f;
};

/** Everything the command line asks for. */
struct RenderOptions
{
    bool showHelp = false;
    bool showVersion = false;
    bool quiet = false;
    bool force = false;
    bool floatOutput = false;
    bool bypass = false;

    // The user's names, taken from the working folder when relative (FilePaths.h).
    std::filesystem::path mainFile;
    std::filesystem::path sidechainFile;
    std::filesystem::path outputFile;
    std::filesystem::path cutMapFile;
    std::filesystem::path snapshotFile;
    std::filesystem::path statsFile;
    std::optional<double> snapshotSeconds;
    std::filesystem::path demoFolder;

    /** The factory preset the settings start from (its name as the preset list has it), empty for
        none; its values come first in parameters, so the options typed override them. */
    juce::String presetName;
    std::vector<ParameterSetting> parameters;

    /** Samples of silence run through the processor on both inputs before the files, output dropped. */
    std::int64_t preRollSamples = 0;

    bool isDemo() const { return ! demoFolder.empty(); }
    bool wantsCutMap() const { return ! cutMapFile.empty(); }
    bool wantsSnapshot() const { return ! snapshotFile.empty(); }
    bool wantsStats() const { return ! statsFile.empty(); }

    /** Keep the whole output and every block's cuts in memory (the demo's ten seconds, for its summary). */
    bool keepWholeRender = false;
};

/** The outcome of reading the command line: options, or a one-line error. */
struct ParsedCommandLine
{
    RenderOptions options;
    juce::String error; // empty when the command line is usable
};

/** Reads the arguments (without the program name), each the bytes the user typed; relative
    paths are taken from workingFolder. */
ParsedCommandLine parseCommandLine (const std::vector<std::string>& arguments,
                                    const std::filesystem::path& workingFolder);

/** The longest pre-roll accepted, in seconds at the main file's rate. */
inline constexpr double maxPreRollSeconds = 60.0;

/** What --version prints: the renderer's version, the plug-in's and the commit of the build. */
juce::String versionText();

/** The same in one line ("gouge-render 1.0.0, Vornik Gouge 1.0.0, commit 0123456789ab"). */
juce::String buildDescription();

/** The text printed by --help. */
juce::String helpText();
} // namespace gouge::render
