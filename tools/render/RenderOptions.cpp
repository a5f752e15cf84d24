/*
 * Turns the command line into a ParsedCommandLine and builds the help and version texts.
 * parseCommandLine lets CLI11 split the words, then hands each value option to applyValueOption
 * and finally checks the options against one another. The first problem found ends the parse with
 * its message in parsed.error; an empty message means success. The parameter table supplies the
 * parameter options for parsing, for lookup and for the help lines, so a new table entry appears
 * in all three. Values are checked here for form, not against the table's ranges.
 */
#include "RenderOptions.h"

#include "NumberText.h"
#include "ParameterSettings.h"
#include "engine/ParameterTable.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace gouge::render
{
namespace
{
/** The parameter that a value option sets (switches such as --bypass are flags, not value options). */
const ParameterDescription* findParameterOption (const juce::String& name)
{
    // The result points into parameterTable itself, so the caller owns nothing.
    for (const auto& description : parameterTable)
        if (! description.isSwitch && name == description.renderOption)
            return &description;

    return nullptr;
}

/** Whole-string, finite decimal number; String::getDoubleValue would read "12abc" as 12. */
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    // The text is trimmed first, because the end check below would refuse a trailing space.
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);

    // strtod stops at the first character it cannot use: for "12abc" end lies after 2 of 5 bytes,
    // so the text is refused. The finite check turns away "nan", "inf" and overflows such as
    // "1e999".
    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

// Digits only, so "-5", "+5", "1.5" and "1e3" are all refused. The empty text needs its own test
// because containsOnly holds for it.
bool isCount (const juce::String& text) { return text.isNotEmpty() && text.containsOnly ("0123456789"); }

/** Every option that takes a value: the files, the pictures' and the summary's, and each
    parameter's from the parameter table. */
std::vector<std::string> valueOptionNames()
{
    // Each fixed name here needs its own branch in applyValueOption; a name without one would be
    // accepted and its value silently dropped.
    std::vector<std::string> names{"--main", "--sidechain", "--out",   "--cut-map", "--snapshot",
                                   "--at",   "--demo",      "--stats", "--pre-roll"};
    for (const auto& description : parameterTable)
        if (! description.isSwitch)
            names.emplace_back (description.renderOption);

    return names;
}

/** CLI11's refusals in our words: the option, and what is wrong with it. */
juce::String describeParseError (const CLI::ParseError& error)
{
    // This matches on CLI11's own wording, so a CLI11 update that rephrases its messages falls
    // through to the raw text. "--main: 1 required TEXT missing" becomes "--main needs a value".
    const juce::String text (error.what());
    if (text.contains ("required") && text.contains ("missing"))
        return text.upToFirstOccurrenceOf (":", false, false) + " needs a value";
    // CLI11 names the flag without its dashes in this message, so they are put back: --quiet=false
    // is reported as "--quiet takes no value".
    if (text.contains ("disallowed flag override"))
        return "--" + text.upToFirstOccurrenceOf (" ", false, false) + " takes no value";

    return text;
}

// Stores one option's value in options and returns an error message, or an empty string when the
// value was accepted.
juce::String applyValueOption (RenderOptions& options, const juce::String& name, const juce::String& value,
                               const juce::File& workingFolder)
{
    // getChildFile keeps an absolute value as it is and resolves a relative one against
    // workingFolder. As a lambda it runs only in the branches that hold a file.
    const auto path = [&] { return workingFolder.getChildFile (value); };

    if (value.isEmpty())
        return name + " needs a value";

    if (name == "--main")
        options.mainFile = path();
    else if (name == "--sidechain")
        options.sidechainFile = path();
    else if (name == "--out")
        options.outputFile = path();
    else if (name == "--cut-map")
        options.cutMapFile = path();
    else if (name == "--snapshot")
        options.snapshotFile = path();
    else if (name == "--stats")
        options.statsFile = path();
    else if (name == "--demo")
        options.demoFolder = path();
    else if (name == "--at")
    {
        const auto seconds = parseNumber (value);
        // Zero is a valid moment, the start of the render; only negative times are refused.
        if (! seconds.has_value() || *seconds < 0.0)
            return "--at needs a time in seconds (0 or more), got '" + value + "'";

        options.snapshotSeconds = *seconds;
    }
    else if (name == "--pre-roll")
    {
        // Trimmed here because isCount accepts no spaces, while parseNumber does its own trimming.
        const auto count = value.trim();
        if (! isCount (count))
            return "--pre-roll needs a whole number of samples (0 or more), got '" + value + "'";

        // Eighteen digits still fit 64 bits; anything longer is more than a minute at any rate.
        if (count.trimCharactersAtStart ("0").length() > 18)
            return "--pre-roll " + count + " is more than a minute at any sample rate";

        // The length test comes first so that this conversion cannot overflow. Leading zeros do
        // not count towards it: "00048000" has five digits and gives 48000.
        options.preRollSamples = count.getLargeIntValue();
    }
    else if (const auto* parameter = findParameterOption (name))
    {
        const auto number = parseNumber (value);
        if (! number.has_value())
            return name + " needs a number, got '" + value + "'";

        // The name is kept beside the id as the user typed it. Since parseCommandLine applies each
        // option once, a repeated parameter option adds a single entry.
        options.parameters.push_back ({name, parameter->id, (float)*number});
    }

    return {};
}

/** The parameter lines of --help: ranges, units and defaults from the parameter table. */
juce::String parameterHelpLines()
{
    juce::String text;

    for (const auto& description : parameterTable)
    {
        // 19 characters after the two-space indent put the meaning in column 21, where the fixed
        // lines of helpText start theirs. paddedRight never shortens, so a longer option text
        // would push its line out of alignment.
        const auto optionAndArgument = juce::String (description.renderOption) + " " + description.renderArgument;

        if (description.isSwitch)
        {
            text << "  " << optionAndArgument.trimEnd().paddedRight (' ', 19) << description.renderMeaning << "\n";
            // A switch has no range, unit or default to print.
            continue;
        }

        text << "  " << optionAndArgument.paddedRight (' ', 19)
             << juce::String (description.renderMeaning).paddedRight (' ', 43) << formatNumber (description.start)
             << ".." << formatNumber (description.end) << " " << description.unit << ", default "
             << formatNumber (description.defaultValue) << "\n";
    }

    return text;
}

// Runs after every value is stored, so the order of options on the command line does not matter. A
// default-constructed juce::File stands for an option that was not given.
juce::String checkCombination (const RenderOptions& options)
{
    // Help and version need no files. A malformed value or unknown option beside --help is still
    // reported, because those checks come earlier.
    if (options.showHelp || options.showVersion)
        return {};

    if (options.isDemo())
    {
        if (options.mainFile != juce::File() || options.sidechainFile != juce::File() ||
            options.outputFile != juce::File() || options.wantsCutMap() || options.wantsSnapshot() ||
            options.wantsStats())
            return "--demo writes its own files: give it only a folder (and --force, --quiet or parameter options)";

        return {};
    }

    if (options.mainFile == juce::File())
        return "--main is missing (try --help)";
    if (options.sidechainFile == juce::File())
        return "--sidechain is missing (try --help)";
    if (options.outputFile == juce::File())
        return "--out is missing (try --help)";
    if (options.snapshotSeconds.has_value() && ! options.wantsSnapshot())
        return "--at needs --snapshot";

    return {};
}
} // namespace

ParsedCommandLine parseCommandLine (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    ParsedCommandLine parsed;
    // The flags below write straight into parsed.options through pointers, so parsed must stay in
    // place until parsing is done.
    auto& options = parsed.options;

    CLI::App app ("gouge-render");
    app.set_help_flag(); // --help is one of ours: its text is helpText()
    app.allow_extras();  // refused below, in our words

    // Without disable_flag_override CLI11 would accept --force=false as a way to switch a flag
    // off.
    for (const auto& [names, target] :
         {std::pair{"-h,--help", &options.showHelp}, std::pair{"--version", &options.showVersion},
          std::pair{"-q,--quiet", &options.quiet}, std::pair{"--force", &options.force},
          std::pair{"--float", &options.floatOutput}, std::pair{"--bypass", &options.bypass}})
        app.add_flag (names, *target)->disable_flag_override();

    // CLI11 keeps a reference to each string, and a std::map never moves its elements when others
    // are added; a vector of strings could. The keys also tell value options from flags later on.
    std::map<std::string, std::string> values;
    // By default CLI11 refuses an option given twice; TakeLast lets the later one win.
    for (const auto& name : valueOptionNames())
        app.add_option (name, values[name])->multi_option_policy (CLI::MultiOptionPolicy::TakeLast);

    std::vector<std::string> words;
    for (int index = arguments.size(); --index >= 0;) // CLI11 takes them last first
        words.push_back (arguments[index].toStdString());

    try
    {
        app.parse (words);
    }
    catch (const CLI::ParseError& error)
    {
        parsed.error = describeParseError (error);
        return parsed;
    }

    // No positional arguments are declared, so a stray word without dashes ends up here too. Only
    // the first leftover is named.
    if (const auto extras = app.remaining(); ! extras.empty())
    {
        parsed.error = "unknown option '" + juce::String (extras.front()) + "' (try --help)";
        return parsed;
    }

    // Each value option once, in the order given, with its last value.
    std::set<const CLI::Option*> applied;
    // parse_order lists an option once per occurrence. For "--at 1 --out a.wav --at 2" the first
    // --at already applies "2", then --out is applied, and the second --at is skipped. Flags are
    // skipped because values has no key for them.
    for (const auto* option : app.parse_order())
    {
        if (! applied.insert (option).second || values.count (option->get_name()) == 0)
            continue;

        const auto name = option->get_name();
        if (auto error = applyValueOption (options, name, values[name], workingFolder); error.isNotEmpty())
        {
            parsed.error = error;
            return parsed;
        }
    }

    parsed.error = checkCombination (options);
    return parsed;
}

juce::String versionLine() { return juce::String ("gouge-render ") + JucePlugin_VersionString + "\n"; }

juce::String helpText()
{
    // The parameter lines are spliced between two raw literals. Each ends in a newline, so the
    // newline that opens the second literal leaves a blank line before the pictures.
    return R"(gouge-render: the Vornik Gouge plug-in, offline. Cuts, band by band, the
frequencies of the main file where the sidechain file is loud, with the plug-in's
own processor, and writes the result.

Usage:
  gouge-render --main FILE --sidechain FILE --out FILE [options]
  gouge-render --demo FOLDER [--force] [--quiet] [parameter options]
  gouge-render --help
  gouge-render --version

Files:
  --main FILE        the track to cut (WAV, AIFF or FLAC; mono or stereo)
  --sidechain FILE   the track that must stay clear (WAV, AIFF or FLAC; mono or
                     stereo; resampled to the main file's rate; a shorter file
                     continues as silence, a longer one is cut to the main length)
  --out FILE         the result: the main file's length, rate and channels,
                     24-bit WAV
  --float            write the result as 32-bit float WAV instead
  --force            replace output files that already exist

Parameters (the plug-in's own, in their units; values outside a range are refused):
)" + parameterHelpLines() +
           R"(
Pictures (PNG):
  --cut-map FILE     the cuts over time: time across, the 32 bands up (in Hz),
                     colour by cut in dB with its scale, the sidechain level beneath
  --snapshot FILE    the plug-in's editor as it looks at one moment of the render
  --at SECONDS       the moment for --snapshot (default: the moment of the largest cut)

Summary (CSV):
  --stats FILE       one row per band: band (1-32), centre_hz, mean_cut_db,
                     largest_cut_db, share_over_1db (the share of the time the band
                     cut more than 1 dB, 0..1)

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
  --version          the version of gouge-render and of the plug-in it runs

The files are streamed: memory stays the same whatever their length. Outputs
are written to a temporary file beside the target and renamed when complete, so
a failed or interrupted run (Ctrl-C) leaves no damaged file behind.

Exit status: 0 done, 1 a file could not be read, written or used, 2 the command
line is wrong (unknown option, missing file option, value out of range), 128
plus the signal's number when interrupted.
)";
}
} // namespace gouge::render
