/*
 * Turns the words of a command line into RenderOptions, or into an error, a help request or a
 * version request. One description of the options serves both the parsing and the help text, so
 * the two stay in step. Validators check or rewrite a word before CLI11 converts it, and values
 * that need another form wait in Readings until the parse has succeeded. A preset's values then go
 * in front of the typed ones, so that applying the list in order lets the typed ones win.
 */
#include "cli/RenderOptions.h"

#include "base/FilePaths.h"
#include "base/NumberText.h"
#include "cli/BuiltInPresets.h"
#include "engine/ParameterTable.h"

#include <BuildCommit.h>
#include <CLI/CLI.hpp>

#include <array>
#include <string>

namespace gouge::render
{
namespace
{
/** A decimal number as parsePlainDecimal reads it, handed on as roundTripText writes it: CLI11's
    range check and its conversion into the option's variable read that text, never the typed one
    (which may be "1e2", "0x10" or thirty thousand digits). */
CLI::Validator plainDecimal (bool negativeAllowed)
{
    // An empty return accepts the word, any other text is the error. The rewriting of text counts
    // only when this is attached with transform: CLI11's check works on a copy and drops the
    // change.
    return CLI::Validator (
        [negativeAllowed] (std::string& text) -> std::string
        {
            const auto value = parsePlainDecimal (text);
            if (! value.has_value())
                return "Value " + text + " is not a plain decimal number (digits with at most one point" +
                       (negativeAllowed ? " and an optional leading -)" : ")");
            // "-0" passes even where negative values are refused, because -0.0 is not less than
            // 0.0.
            if (! negativeAllowed && *value < 0.0)
                return "Value " + text + " is not 0 or more";
            // The rewritten word is short and reads back as the same double: "60.50" becomes
            // "60.5" and "5." becomes "5".
            text = roundTripText (*value);
            return {};
        },
        "");
}

/** A count of samples: digits only, handed on without leading zeros (CLI11 reads "010" as octal). */
CLI::Validator wholeNumber()
{
    return CLI::Validator (
        [] (std::string& text) -> std::string
        {
            // The digit test also refuses a sign, a point, an exponent and spaces, so "-1", "1.5"
            // and "1e3" all stop here.
            if (text.empty() || text.find_first_not_of ("0123456789") != std::string::npos)
                return "Value " + text + " is not a whole number of samples (0 or more)";

            // Eighteen digits still fit 64 bits; anything longer is more than a minute at any rate.
            const auto firstDigit = text.find_first_not_of ('0');
            // Leading zeros do not count: three zeros and eighteen further digits make 21 - 3 = 18
            // and pass. A count that passes may still be longer than a minute, since the sample
            // rate is not known here.
            if (firstDigit != std::string::npos && text.size() - firstDigit > 18)
                return "Value " + text + " is more than a minute at any sample rate";
            // "010" has its first other digit at index 1 and becomes "10"; "000" has none and
            // becomes "0".
            text = firstDigit == std::string::npos ? "0" : text.substr (firstDigit);
            return {};
        },
        "");
}

/** A file or folder name. CLI11 takes the word after the option whatever it looks like, so a
    forgotten value ("--out --force") would name a file: a name that starts with '-' is refused. */
CLI::Validator fileName()
{
    // Judges the word alone, before it becomes a path; whether the file exists is not asked here.
    return CLI::Validator (
        [] (std::string& text) -> std::string
        {
            if (text.empty())
                return "an empty name names no file";
            // A single "-" is refused as well, so it cannot stand for standard input or output.
            if (text.starts_with ("-"))
                return "Value " + text + " looks like an option, not a file name (a name that starts with '-' is " +
                       "written ./" + text + ")";
            return {};
        },
        "");
}

/** A factory preset's name as findBuiltInPreset takes it. */
CLI::Validator factoryPreset()
{
    return CLI::Validator (
        [] (std::string& text) -> std::string
        {
            if (findBuiltInPreset (juce::String::fromUTF8 (text.data(), (int)text.size())) != nullptr)
                return {};
            // With an unreadable list every name would miss, so the list's own error is reported
            // before the name is blamed.
            if (builtInPresets().error.isNotEmpty())
                return ("the built-in preset list cannot be read (" + builtInPresets().error + ")").toStdString();
            return "'" + text + "' is not a factory preset; choose one of " + builtInPresetNames().toStdString();
        },
        "");
}

/** The factory presets' names, wrapped, for the help's footer. */
std::string presetNameLines()
{
    // Fills line word by word and moves it to text when the next word no longer fits.
    std::string text, line;
    for (const auto& preset : builtInPresets().presets)
    {
        const auto word = preset.name.quoted().toStdString() + ",";
        // The 90 characters include the joining space but not the two of indentation: after a line
        // of 80, a word of 9 with its comma still fits (80 + 1 + 9 = 90), one of 10 starts a new
        // line.
        if (! line.empty() && line.size() + 1 + word.size() > 90)
        {
            text += "  " + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // An empty preset list leaves line empty, and pop_back on an empty string is undefined.
    if (! line.empty())
        line.pop_back(); // the last comma
    return text + "  " + line + "\n";
}

std::string rangeText (const ParameterDescription& row)
{
    // trimEnd removes the space that is left over when a parameter has no unit.
    return (formatNumber (row.start) + ".." + formatNumber (row.end) + " " + row.unit).trimEnd().toStdString();
}

/** Where CLI11 puts what has no field of RenderOptions of the same type; parseCommandLine moves it there. */
struct Readings
{
    // Indexed like parameterTable. CLI11 keeps references to these elements and writes to them
    // during the parse, so a Readings must stay in place until the parse is over.
    std::array<double, parameterTable.size()> parameterValues{};
    // Tells a typed value from an untouched 0.0 through the option's count; a switch row's entry
    // stays null.
    std::array<CLI::Option*, parameterTable.size()> parameterOptions{};
    // Means something only when atOption was given, so that a typed 0 differs from no --at at all.
    double snapshotSeconds = 0.0;
    CLI::Option* atOption = nullptr;
    std::string presetName;
};

/** The command line, each option once: CLI11 parses it, checks it and writes its --help. */
void describeCommandLine (CLI::App& app, RenderOptions& options, Readings& readings,
                          const std::filesystem::path& workingFolder)
{
    app.description ("gouge-render: the Vornik Gouge plug-in, offline. Cuts, band by band, the frequencies of the\n"
                     "main file where the sidechain file is loud, with the plug-in's own processor, and writes the\n"
                     "result. Either a render (--main, --sidechain and --out) or the demo (--demo FOLDER).");
    // Must come before the options are added, since each one copies these defaults when it is
    // created. A repeated option is then no error: "--amount 10 --amount 20" gives 20.
    app.option_defaults()->multi_option_policy (CLI::MultiOptionPolicy::TakeLast);
    app.set_help_flag ("-h,--help", "this text");
    // The exception leaves the parse before CLI11 looks for missing required options, so --version
    // works without any file.
    app.add_flag_callback (
        "--version", [] { throw CLI::CallForVersion(); },
        "the versions of gouge-render and of the plug-in it runs, and the commit\n"
        "they were built from");
    // Without disable_flag_override CLI11 would also take a value on the flag, such as
    // "--quiet=false".
    app.add_flag ("-q,--quiet", options.quiet, "no progress line on standard error")->disable_flag_override();
    app.add_flag ("--force", options.force, "replace output files that already exist")->disable_flag_override();
    app.add_flag ("--float", options.floatOutput, "write the result as 32-bit float instead of 24-bit (not .flac)")
        ->disable_flag_override();

    // The callback outlives this function and holds references to target and workingFolder, so
    // whoever parses must keep both alive until the parse is done. The name check sees the typed
    // word before the callback turns it into a path.
    const auto addPath = [&workingFolder] (CLI::App& group, const char* name, std::filesystem::path& target,
                                           const char* typeName, const char* description)
    {
        return group
            .add_option_function<std::string> (
                name,
                [&target, &workingFolder] (const std::string& word)
                { target = resolveAgainst (workingFolder, pathFromArgument (word)); },
                description)
            ->type_name (typeName)
            ->check (fileName());
    };

    auto* demo = addPath (app, "--demo", options.demoFolder, "FOLDER",
                          "synthesise a 10-second bass line and kick pattern and write into FOLDER:\n"
                          "bass.wav, kick.wav, bass-ducked.wav, cut-map.png and editor.png; then\n"
                          "print what the plug-in did to the bass");

    // A render's own options: required unless --demo is given, which they exclude.
    auto* render = app.add_option_group ("Render", "a pair of files through the plug-in (WAV, RF64, W64, AIFF, CAF, "
                                                   "FLAC, Ogg Vorbis, Opus or MP3; mono or stereo)");
    addPath (*render, "--main", options.mainFile, "FILE", "the track to cut")->required()->group ("Files");
    addPath (*render, "--sidechain", options.sidechainFile, "FILE",
             "the track that must stay clear (resampled to the main file's rate; a\n"
             "shorter file continues as silence, a longer one is cut to the main length)")
        ->required()
        ->group ("Files");
    addPath (*render, "--out", options.outputFile, "FILE",
             "the result: the main file's length, rate and channels, 24-bit, in the\n"
             "format its name ends with: .wav, .flac, .aif, .aiff, .w64 or .caf")
        ->required()
        ->group ("Files");
    addPath (*render, "--cut-map", options.cutMapFile, "FILE",
             "the cuts over time (PNG): time across, the 32 bands up (in Hz), colour by\n"
             "cut in dB with its scale, the sidechain level beneath")
        ->group ("Pictures and summary");
    auto* snapshot = addPath (*render, "--snapshot", options.snapshotFile, "FILE",
                              "the plug-in's editor as it looks at one moment of the render (PNG)")
                         ->group ("Pictures and summary");
    // The transform refuses a negative moment, and needs makes --at without --snapshot an error.
    readings.atOption = render
                            ->add_option ("--at", readings.snapshotSeconds,
                                          "the moment for --snapshot (default: the moment of the largest cut)")
                            ->type_name ("SECONDS")
                            ->transform (plainDecimal (false))
                            ->needs (snapshot)
                            ->group ("Pictures and summary");
    addPath (*render, "--stats", options.statsFile, "FILE",
             "one CSV row per band: band (1-32), centre_hz, mean_cut_db, largest_cut_db,\n"
             "share_over_1db (the share of the time the band cut more than 1 dB, 0..1),\n"
             "after comment lines starting with '#' that name the build, the input files\n"
             "with their lengths, the preset and every setting")
        ->group ("Pictures and summary");
    // Must follow the last option added to the group, or a later one could be combined with
    // --demo. The group inherits a help flag from app, which is no render option and is left out.
    for (auto* option : render->get_options())
        if (option != render->get_help_ptr())
            demo->excludes (option);
    // Excluding the group as a whole is what lifts its required files: when --demo is given and
    // nothing of the group is typed, CLI11 skips the group's own checks.
    render->excludes (demo);

    auto* parameters = app.add_option_group (
        "Parameters", "the plug-in's own, in their units; a value outside its range is refused, never clamped");
    for (size_t index = 0; index < parameterTable.size(); ++index)
    {
        const auto& row = parameterTable[index];
        if (row.isSwitch)
        {
            // Any switch row writes options.bypass whatever its id, so this fits a table whose one
            // switch is the bypass.
            parameters->add_flag (row.renderOption, options.bypass, row.renderMeaning)->disable_flag_override();
            continue;
        }
        // CLI11 puts a transform ahead of the checks, so the range is tested on the rewritten
        // number. default_str only feeds the help text: an option not typed leaves its reading at
        // 0.0. The range's own description is emptied because rangeText already gives it in the
        // option's description.
        readings.parameterOptions[index] =
            parameters
                ->add_option (row.renderOption, readings.parameterValues[index],
                              std::string (row.renderMeaning) + ", " + rangeText (row))
                ->type_name (row.renderArgument)
                ->default_str (formatNumber (row.defaultValue).toStdString())
                ->transform (plainDecimal (true))
                ->check (CLI::Range ((double)row.start, (double)row.end).description (""));
    }
    // The check only accepts or refuses the name; the preset itself is looked up again after the
    // parse.
    parameters
        ->add_option ("--preset", readings.presetName,
                      "start from a factory preset (below; any case, or as kick-against-bass);\n"
                      "the options typed override it")
        ->type_name ("NAME")
        ->check (factoryPreset());
    parameters
        ->add_option ("--pre-roll", options.preRollSamples,
                      "run that many samples of silence on both inputs through the plug-in\n"
                      "before the files and drop that output, as a host does before an export,\n"
                      "so the result nulls against the host's bounce (up to one minute at the\n"
                      "main file's rate)")
        ->type_name ("SAMPLES")
        ->default_str ("0")
        ->transform (wholeNumber());

    app.footer ("Factory presets:\n" + presetNameLines() + R"(
A file name that starts with '-' is written ./-x.wav (or as a full path).

The files are streamed: memory stays the same whatever their length. Every
output appears under its name only once complete, so a failed or interrupted
run leaves no damaged file behind; without --force an existing name is never
replaced, and only regular files are ever written.

Exit status: 0 done, 1 a file could not be read, written or used, 2 the command
line is wrong (unknown option, missing file option, value out of range), 128
plus the signal's number when interrupted.)");
}

/** The named factory preset's values put before the options typed, which therefore win. */
void applyPreset (const presets::FactoryPreset& preset, RenderOptions& options)
{
    // Values the preset does not give are skipped, so they add no setting. Switches are skipped
    // too: bypass comes from its typed flag alone. The entries carry "--preset" as their option
    // name, so a range error points at the preset and not at an option nobody typed.
    std::vector<ParameterSetting> settings;
    for (const auto& value : preset.values)
        if (value.given && ! parameterTable[parameterIndex (value.parameterId.toStdString())].isSwitch)
            settings.push_back ({"--preset", value.parameterId, value.value});

    // With a preset amount of 60 and a typed "--amount 75" the list holds 60, then 75, and the
    // later one stands.
    options.parameters.insert (options.parameters.begin(), settings.begin(), settings.end());
    options.presetName = preset.name;
}

// The text may hold names the user typed, and juce::String's constructor from a plain char pointer
// expects ASCII.
juce::String fromUTF8 (const std::string& text) { return juce::String::fromUTF8 (text.data(), (int)text.size()); }
} // namespace

ParsedCommandLine parseCommandLine (const std::vector<std::string>& arguments,
                                    const std::filesystem::path& workingFolder)
{
    ParsedCommandLine parsed;
    auto& options = parsed.options;
    // Declared before app, which refers to it, and therefore destroyed after it.
    Readings readings;
    CLI::App app ({}, "gouge-render");
    describeCommandLine (app, options, readings, workingFolder);

    try
    {
        std::vector<std::string> words (arguments.rbegin(), arguments.rend()); // CLI11 takes them from the back
        app.parse (words);
    }
    catch (const CLI::CallForHelp&)
    {
        // CLI11 derives its help and version exceptions from ParseError, so their handlers must
        // stand before that one; after it, --help would be reported as an error.
        options.showHelp = true;
        return parsed;
    }
    catch (const CLI::CallForVersion&)
    {
        options.showVersion = true;
        return parsed;
    }
    catch (const CLI::ParseError& error)
    {
        // Options handled before the failure may already be stored, so a caller has to look at
        // error before using them.
        parsed.error = fromUTF8 (error.what());
        return parsed;
    }

    // Settings follow the table's order, not the typed one, with at most one entry per parameter.
    // The range was checked in double; the value is narrowed to float only here.
    for (size_t index = 0; index < parameterTable.size(); ++index)
        if (const auto* option = readings.parameterOptions[index]; option != nullptr && option->count() > 0)
            options.parameters.push_back (
                {parameterTable[index].renderOption, parameterTable[index].id, (float)readings.parameterValues[index]});
    if (readings.atOption->count() > 0)
        options.snapshotSeconds = readings.snapshotSeconds;
    // A typed name has already passed this same lookup in factoryPreset, so it is found again
    // here.
    if (const auto* preset = findBuiltInPreset (fromUTF8 (readings.presetName)); preset != nullptr)
        applyPreset (*preset, options);
    return parsed;
}

namespace
{
// The three names --version and the summary's header give.
juce::String rendererVersion() { return juce::String ("gouge-render ") + GOUGE_RENDER_VERSION; }
juce::String pluginVersion() { return juce::String (JucePlugin_Name) + " " + JucePlugin_VersionString; }
juce::String buildCommit() { return juce::String ("commit ") + GOUGE_BUILD_COMMIT; }
} // namespace

juce::String versionText()
{
    return rendererVersion() + "\n" + pluginVersion() + " (the plug-in's processor and editor, built in)\n" +
           buildCommit() + "\n";
}

// The same three names as in versionText, on one line for use inside other text.
juce::String buildDescription() { return rendererVersion() + ", " + pluginVersion() + ", " + buildCommit(); }

juce::String helpText()
{
    // These objects serve only as targets for the description; no word is parsed into them.
    RenderOptions options;
    Readings readings;
    CLI::App app ({}, "gouge-render");
    // A temporary empty folder is enough here: the path callbacks that refer to it run only during
    // a parse, and none follows.
    describeCommandLine (app, options, readings, {});
    return fromUTF8 (app.help());
}
} // namespace gouge::render
