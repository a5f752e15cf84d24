#include "cli/RenderOptions.h"

#include "base/FilePaths.h"
#include "base/NumberText.h"
#include "cli/BuiltInPresets.h"
#include "engine/ParameterTable.h"

#include <BuildCommit.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gouge::render
{
namespace
{
/** The options that name a file or a folder. */
constexpr const char* pathOptions[] = {"--main",     "--sidechain", "--out", "--cut-map",
                                       "--snapshot", "--stats",     "--demo"};

bool isPathOption (std::string_view word)
{
    return std::find (std::begin (pathOptions), std::end (pathOptions), word) != std::end (pathOptions);
}

/** A check that runs on the text the user typed, so that its refusal can echo
   it; describe returns the whole refusal, or nothing when the text is fine. */
CLI::Validator checkTyped (std::function<std::string (const std::string&)> describe)
{
    return CLI::Validator ([describe] (std::string& text) { return describe (text); }, "");
}

std::string quoted (const std::string& text) { return "'" + text + "'"; }

/** A parameter's value: a plain decimal inside the parameter table's range. */
CLI::Validator parameterValue (const ParameterDescription& description)
{
    const std::string option = description.renderOption;
    return checkTyped (
        [option, &description] (const std::string& text) -> std::string
        {
            const auto value = parsePlainDecimal (text);
            if (! value.has_value())
                return option + " needs a number, got " + quoted (text);
            if (*value < description.start || *value > description.end)
                return option + " " + text + " is outside the allowed range " +
                       formatNumber (description.start).toStdString() + ".." +
                       formatNumber (description.end).toStdString() + " " + description.unit;
            return {};
        });
}

CLI::Validator secondsValue()
{
    return checkTyped (
        [] (const std::string& text) -> std::string
        {
            const auto value = parsePlainDecimal (text);
            if (! value.has_value() || *value < 0.0)
                return "--at needs a time in seconds (0 or more), got " + quoted (text);
            return {};
        });
}

CLI::Validator sampleCountValue()
{
    return checkTyped (
        [] (const std::string& text) -> std::string
        {
            if (text.empty() || text.find_first_not_of ("0123456789") != std::string::npos)
                return "--pre-roll needs a whole number of samples (0 or more), got " + quoted (text);

            // Eighteen digits still fit 64 bits; anything longer is more than a minute
            // at any rate.
            const auto firstDigit = text.find_first_not_of ('0');
            if (firstDigit != std::string::npos && text.size() - firstDigit > 18)
                return "--pre-roll " + text + " is more than a minute at any sample rate";
            return {};
        });
}

CLI::Validator nonEmptyValue (const std::string& option)
{
    return checkTyped ([option] (const std::string& text)
                       { return text.empty() ? option + " needs a value" : std::string(); });
}

/** The words as CLI11 should read them. A path option followed by "--" takes
   the word after it whatever it looks like ("--out -- -x.wav"); a path option
   followed by a word that starts with
    '-' is refused, since that is usually a forgotten value ("--out --force").
 */
std::string prepareWords (const std::vector<std::string>& arguments, std::vector<std::string>& words)
{
    for (size_t index = 0; index < arguments.size(); ++index)
    {
        const auto& word = arguments[index];
        const bool valueFollows = isPathOption (word) && index + 1 < arguments.size();
        if (valueFollows && arguments[index + 1] == "--" && index + 2 < arguments.size())
        {
            words.push_back (word + "=" + arguments[index + 2]);
            index += 2;
            continue;
        }

        if (valueFollows && arguments[index + 1].starts_with ("-"))
            return word + " needs a value, got the option-like " + quoted (arguments[index + 1]) +
                   " (a name that starts with '-' is written ./" + arguments[index + 1] + " or after --)";

        words.push_back (word);
    }

    std::reverse (words.begin(), words.end()); // CLI11 takes them last first
    return {};
}

/** CLI11's refusals in our words: the option, and what is wrong with it. */
std::string describeParseError (const CLI::ParseError& error)
{
    const std::string text = error.what();
    const std::string kind = error.get_name();

    if (kind == "ValidationError") // our own checks' sentences, after CLI11's
                                   // "--option: "
        return text.substr (text.find (": ") == std::string::npos ? 0 : text.find (": ") + 2);
    if (kind == "ExcludesError")
        return "--demo writes its own files: give it only a folder (and --force, "
               "--quiet or parameter options)";
    if (kind == "RequiresError")
        return text.substr (0, text.find (' ')) + " needs" + text.substr (text.find (" requires") + 9);
    if (text.find ("required") != std::string::npos && text.find ("missing") != std::string::npos)
        return text.substr (0, text.find (':')) + " needs a value";
    if (text.find ("disallowed flag override") != std::string::npos)
        return "--" + text.substr (0, text.find (' ')) + " takes no value";

    return text;
}

std::string describeExtraWord (const std::string& word)
{
    if (word.starts_with ("-"))
        return "unknown option " + quoted (word) + " (try --help)";
    return quoted (word) + " belongs to no option (try --help)";
}

/** The parameter lines of --help: ranges, units and defaults from the parameter
 * table. */
juce::String parameterHelpLines()
{
    juce::String text;

    for (const auto& description : parameterTable)
    {
        const auto optionAndArgument = juce::String (description.renderOption) + " " + description.renderArgument;

        if (description.isSwitch)
        {
            text << "  " << optionAndArgument.trimEnd().paddedRight (' ', 19) << description.renderMeaning << "\n";
            continue;
        }

        text << "  " << optionAndArgument.paddedRight (' ', 19)
             << juce::String (description.renderMeaning).paddedRight (' ', 43) << formatNumber (description.start)
             << ".." << formatNumber (description.end) << " " << description.unit << ", default "
             << formatNumber (description.defaultValue) << "\n";
    }

    return text;
}

/** The --preset lines of --help: the names from the built-in list, wrapped
 * under the option. */
juce::String presetHelpLines()
{
    juce::String text ("  --preset NAME      start from a factory preset; the "
                       "options above override it:\n");
    juce::String line;
    for (const auto& preset : builtInPresets().presets)
    {
        const auto word = preset.name.quoted() + ",";
        if (line.isNotEmpty() && line.length() + 1 + word.length() > 59)
        {
            text << juce::String::repeatedString (" ", 21) << line << "\n";
            line.clear();
        }
        line << (line.isEmpty() ? "" : " ") << word;
    }
    return text + juce::String::repeatedString (" ", 21) + line.dropLastCharacters (1) + "\n";
}

/** The named factory preset's values put before the options typed, which
 * therefore win. */
juce::String applyPreset (const juce::String& name, RenderOptions& options)
{
    const auto* preset = findBuiltInPreset (name);
    if (preset == nullptr)
    {
        if (builtInPresets().error.isNotEmpty())
            return "--preset: the built-in preset list cannot be read (" + builtInPresets().error + ")";
        return "--preset " + name.quoted ('\'') + " is not a factory preset; choose one of " + builtInPresetNames();
    }

    std::vector<ParameterSetting> settings;
    for (const auto& value : preset->values)
        if (value.given && ! parameterTable[parameterIndex (value.parameterId.toStdString())].isSwitch)
            settings.push_back ({"--preset", value.parameterId, value.value});

    options.parameters.insert (options.parameters.begin(), settings.begin(), settings.end());
    options.presetName = preset->name;
    return {};
}

juce::String checkRequiredFiles (const RenderOptions& options)
{
    if (options.showHelp || options.showVersion || options.isDemo())
        return {};

    if (options.mainFile.empty())
        return "--main is missing (try --help)";
    if (options.sidechainFile.empty())
        return "--sidechain is missing (try --help)";
    if (options.outputFile.empty())
        return "--out is missing (try --help)";

    return {};
}
} // namespace

ParsedCommandLine parseCommandLine (const std::vector<std::string>& arguments,
                                    const std::filesystem::path& workingFolder)
{
    ParsedCommandLine parsed;
    auto& options = parsed.options;

    CLI::App app ("gouge-render");
    app.set_help_flag(); // --help is one of ours: its text is helpText()
    app.allow_extras();  // refused below, in our words

    for (const auto& [names, target] :
         {std::pair{"-h,--help", &options.showHelp}, std::pair{"--version", &options.showVersion},
          std::pair{"-q,--quiet", &options.quiet}, std::pair{"--force", &options.force},
          std::pair{"--float", &options.floatOutput}, std::pair{"--bypass", &options.bypass}})
        app.add_flag (names, *target)->disable_flag_override();

    std::map<std::string, CLI::Option*> byName;
    const auto addPath = [&] (const char* name, std::filesystem::path& target)
    {
        byName[name] =
            app.add_option_function<std::string> (name, [&target, &workingFolder] (const std::string& word)
                                                  { target = resolveAgainst (workingFolder, pathFromArgument (word)); })
                ->check (nonEmptyValue (name));
    };
    addPath ("--main", options.mainFile);
    addPath ("--sidechain", options.sidechainFile);
    addPath ("--out", options.outputFile);
    addPath ("--cut-map", options.cutMapFile);
    addPath ("--snapshot", options.snapshotFile);
    addPath ("--stats", options.statsFile);
    addPath ("--demo", options.demoFolder);

    app.add_option_function<std::string> ("--at", [&options] (const std::string& text)
                                          { options.snapshotSeconds = *parsePlainDecimal (text); })
        ->check (secondsValue())
        ->needs (byName["--snapshot"]);
    std::string presetName;
    app.add_option ("--preset", presetName)->check (nonEmptyValue ("--preset"));
    app.add_option_function<std::string> ("--pre-roll", [&options] (const std::string& text)
                                          { options.preRollSamples = std::stoll (text); })
        ->check (sampleCountValue());

    for (const auto& description : parameterTable)
        if (! description.isSwitch)
            app.add_option_function<std::string> (description.renderOption,
                                                  [&options, &description] (const std::string& text) {
                                                      options.parameters.push_back ({description.renderOption,
                                                                                     description.id,
                                                                                     (float)*parsePlainDecimal (text)});
                                                  })
                ->check (parameterValue (description));

    for (const auto* name : {"--main", "--sidechain", "--out", "--cut-map", "--snapshot", "--stats"})
        byName["--demo"]->excludes (byName[name]);
    for (auto* option : app.get_options())
        option->multi_option_policy (CLI::MultiOptionPolicy::TakeLast);

    std::vector<std::string> words;
    if (const auto refusal = prepareWords (arguments, words); ! refusal.empty())
    {
        parsed.error = juce::String::fromUTF8 (refusal.data(), (int)refusal.size());
        return parsed;
    }

    try
    {
        app.parse (words);
    }
    catch (const CLI::ParseError& error)
    {
        const auto text = describeParseError (error);
        parsed.error = juce::String::fromUTF8 (text.data(), (int)text.size());
        return parsed;
    }

    if (const auto extras = app.remaining(); ! extras.empty())
    {
        const auto text = describeExtraWord (extras.front());
        parsed.error = juce::String::fromUTF8 (text.data(), (int)text.size());
        return parsed;
    }

    if (! presetName.empty())
        if (parsed.error = applyPreset (juce::String::fromUTF8 (presetName.data(), (int)presetName.size()), options);
            parsed.error.isNotEmpty())
            return parsed;

    parsed.error = checkRequiredFiles (options);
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

juce::String buildDescription() { return rendererVersion() + ", " + pluginVersion() + ", " + buildCommit(); }

juce::String helpText()
{
    return R"(gouge-render: the Vornik Gouge plug-in, offline. Cuts, band by band, the
frequencies of the main file where the sidechain file is loud, with the plug-in's
own processor, and writes the result.

Usage:
  gouge-render --main FILE --sidechain FILE --out FILE [options]
  gouge-render --demo FOLDER [--force] [--quiet] [parameter options]
  gouge-render --help
  gouge-render --version

Files (WAV, RF64, W64, AIFF, CAF, FLAC, Ogg Vorbis, Opus or MP3; mono or stereo):
  --main FILE        the track to cut
  --sidechain FILE   the track that must stay clear (resampled to the main file's
                     rate; a shorter file continues as silence, a longer one is
                     cut to the main length)
  --out FILE         the result: the main file's length, rate and channels, 24-bit,
                     in the format its name ends with: .wav, .flac, .aif, .aiff,
                     .w64 or .caf
  --float            write the result as 32-bit float instead (not .flac)
  --force            replace output files that already exist
  A name that starts with '-' is written ./-x.wav, or after --: --out -- -x.wav

Parameters (the plug-in's own, in their units; values outside a range are refused):
)" + parameterHelpLines() +
           presetHelpLines() + R"(
Pictures (PNG):
  --cut-map FILE     the cuts over time: time across, the 32 bands up (in Hz),
                     colour by cut in dB with its scale, the sidechain level beneath
  --snapshot FILE    the plug-in's editor as it looks at one moment of the render
  --at SECONDS       the moment for --snapshot (default: the moment of the largest cut)

Summary (CSV):
  --stats FILE       one row per band: band (1-32), centre_hz, mean_cut_db,
                     largest_cut_db, share_over_1db (the share of the time the band
                     cut more than 1 dB, 0..1), after comment lines starting with
                     '#' that name the build, the input files with their lengths,
                     the preset and every setting

Host pre-roll:
  --pre-roll SAMPLES run that many samples of silence on both inputs through the
                     plug-in before the files and drop that output, as a host does
                     before an export, so the result nulls against the host's bounce
                     (0 up to one minute at the main file's rate; default 0)

Other:
  --demo FOLDER      synthesise a 10-second bass line and kick pattern and write into
                     FOLDER: bass.wav, kick.wav, bass-ducked.wav, cut-map.png and
                     editor.png; then print what the plug-in did to the bass
  --quiet, -q        no progress line on standard error
  --help, -h         this text
  --version          the versions of gouge-render and of the plug-in it runs, and
                     the commit they were built from

The files are streamed: memory stays the same whatever their length. Every
output appears under its name only once complete, so a failed or interrupted
run leaves no damaged file behind; without --force an existing name is never
replaced, and only regular files are ever written.

Exit status: 0 done, 1 a file could not be read, written or used, 2 the command
line is wrong (unknown option, missing file option, value out of range), 128
plus the signal's number when interrupted.
)";
}
} // namespace gouge::render
