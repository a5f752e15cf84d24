/*
 * Checks how a typed render command line becomes options, and how those options reach the
 * plug-in's processor. Most tests split a line into words, hand them to parseCommandLine with a
 * made-up working folder, and compare the resulting options or the error text; an empty error
 * means the line was accepted. The parameter and preset tests also pass options to
 * applyParameterSettings on a fresh VornikGougeProcessor and read the raw parameter values back.
 * The last test starts the renderer executable as a child process, so that a shell can limit its
 * stack first.
 */
#include "cli/RenderOptions.h"
#include "FactoryPresets.h"
#include "cli/ParameterSettings.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterTable.h"
#include "engine/VornikGougeProcessor.h"

#include "base/NumberText.h"
#include "support/ChildRun.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace gouge::render
{
namespace
{
// Relative names are expected to come back joined to this path: in/bass.wav becomes
// /work/folder/in/bass.wav. The tests compare the paths as values and never create the folder.
const std::filesystem::path workingFolder = "/work/folder";

// Splits a line at spaces outside double quotes, roughly as a shell would. Keep single spaces
// between words in the test lines: two in a row would give an empty word, which the parser would
// see as an argument.
std::vector<std::string> wordsOf (const juce::String& line)
{
    std::vector<std::string> words;
    // fromTokens leaves the quotes on a token and unquoted() takes them off its ends. So --out ""
    // yields an empty second word rather than no word, which the empty name case below depends on.
    for (const auto& word : juce::StringArray::fromTokens (line, " ", "\""))
        words.push_back (word.unquoted().toStdString());
    return words;
}

// A value that itself holds a space, such as " 5" in --sc-gain= 5, would be split here. Tests with
// such values call parseCommandLine with a ready list of words instead.
ParsedCommandLine parse (const juce::String& line) { return parseCommandLine (wordsOf (line), workingFolder); }
} // namespace

TEST (RenderCommandLine, ReadsFilesParametersAndPictures)
{
    // Both ways of giving a value are mixed on purpose, "--main x" and "--sidechain=x", with flags
    // between them. "--output -3" also shows that a negative number after a space is read as a
    // value and not as an option.
    const auto parsed = parse ("--main in/bass.wav --sidechain=kick.flac --out out.wav --amount 80 --release=60.5 "
                               "--output -3 --bypass --float --force -q --cut-map map.png --snapshot ed.png --at 1.25");
    ASSERT_TRUE (parsed.error.isEmpty()) << parsed.error;

    const auto& options = parsed.options;
    EXPECT_EQ (options.mainFile, workingFolder / "in/bass.wav");
    EXPECT_EQ (options.sidechainFile, workingFolder / "kick.flac");
    EXPECT_EQ (options.outputFile, workingFolder / "out.wav");
    EXPECT_EQ (options.cutMapFile, workingFolder / "map.png");
    EXPECT_EQ (options.snapshotFile, workingFolder / "ed.png");
    // The fallback of -1 makes a lost --at fail the comparison, since an empty optional has no
    // value to read.
    EXPECT_DOUBLE_EQ (options.snapshotSeconds.value_or (-1.0), 1.25);
    EXPECT_TRUE (options.bypass && options.floatOutput && options.force && options.quiet);

    // ASSERT and not EXPECT: the lines below index the list, and a shorter one would be read past
    // its end.
    ASSERT_EQ (options.parameters.size(), 3u);
    EXPECT_EQ (options.parameters[0].parameterId, ParameterIds::amount);
    EXPECT_FLOAT_EQ (options.parameters[0].value, 80.0f);
    EXPECT_EQ (options.parameters[1].parameterId, ParameterIds::release);
    EXPECT_FLOAT_EQ (options.parameters[1].value, 60.5f);
    EXPECT_EQ (options.parameters[2].parameterId, ParameterIds::outputTrim);
    EXPECT_FLOAT_EQ (options.parameters[2].value, -3.0f);
}

// Each case pairs a line with the start of its error, so a message may go on after the part given
// here. Some lines have more than one thing wrong and fix which is reported first: "--quiet" alone
// lacks three files, and --main is the one named.
TEST (RenderCommandLine, RefusesMalformedCommandLines)
{
    const std::pair<const char*, const char*> cases[] = {
        {"--main a.wav --sidechain b.wav --out c.wav --loud", "The following argument was not expected: --loud"},
        {"--main a.wav --sidechain b.wav --out", "--out: 1 required FILE missing"},
        {"--main a.wav --sidechain b.wav --out c.wav --amount lots", "--amount: Value lots is not a plain decimal"},
        {"--main a.wav --sidechain b.wav --out c.wav --amount 12abc", "--amount: Value 12abc is not a plain decimal"},
        {"--main a.wav --sidechain b.wav --out c.wav --attack nan", "--attack: Value nan is not a plain decimal"},
        {"--main a.wav --sidechain b.wav --out c.wav --at 2", "--at requires --snapshot"},
        {"--main a.wav --sidechain b.wav --out c.wav --snapshot s.png --at -1", "--at: Value -1 is not 0 or more"},
        {"--sidechain b.wav --out c.wav", "--main is required"},
        {"--main a.wav --out c.wav", "--sidechain is required"},
        {"--main a.wav --sidechain b.wav", "--out is required"},
        {"--quiet", "--main is required"},
        {"--demo d --main a.wav", "--demo excludes --main"},
        {"--main a.wav --sidechain b.wav --out c.wav --force=yes", "force was given a disallowed flag override"},
        {"--main a.wav --sidechain b.wav --out c.wav --bypass=0", "bypass was given a disallowed flag override"},
        // The number as read is checked against the table's range, not a float rounded into it.
        {"--main a.wav --sidechain b.wav --out c.wav --amount 100.0001",
         "--amount: Value 100.0001 not in range 0.000000 to 100.000000"},
        {"--main a.wav --sidechain b.wav --out c.wav --release 4.99999999", "--release: Value 4.99999999 not in range"},
        {"--main a.wav --sidechain b.wav --out c.wav --amount 1e2", "--amount: Value 1e2 is not a plain decimal"},
        {"--main a.wav --sidechain b.wav --out c.wav --amount 0x10", "--amount: Value 0x10 is not a plain decimal"},
        {"--main a.wav --sidechain b.wav --out c.wav --amount +5", "--amount: Value +5 is not a plain decimal"},
        {"--main a.wav --sidechain b.wav --out c.wav --mix inf", "--mix: Value inf is not a plain decimal"},
        {"--main a.wav --sidechain b.wav --out c.wav --snapshot s.png --at 1e1",
         "--at: Value 1e1 is not a plain decimal"},
        // A forgotten value does not take the next option as a file name.
        {"--main a.wav --sidechain b.wav --out --force", "--out: Value --force looks like an option, not a file name"},
        {"--main -x.wav --sidechain b.wav --out c.wav", "--main: Value -x.wav looks like an option, not a file name"},
        {"--main a.wav --sidechain b.wav --out c.wav stray.wav", "The following argument was not expected: stray.wav"},
        {"--main a.wav --sidechain b.wav --out=", "--out: 1 required FILE missing"},
        {"--main a.wav --sidechain b.wav --out \"\"", "--out: an empty name names no file"},
        {"--demo d --out c.wav", "--demo excludes --out"},
        {"--demo d --stats s.csv", "--demo excludes --stats"},
        {"--demo --quiet", "--demo: Value --quiet looks like an option"},
    };

    for (const auto& [line, message] : cases)
    {
        const auto parsed = parse (line);
        // A line that is wrongly accepted fails here too, because its empty error does not start
        // with any of the messages.
        EXPECT_TRUE (parsed.error.startsWith (message)) << line << " -> " << parsed.error;
    }
}

TEST (RenderCommandLine, NamesThatStartWithADashAndNegativeNumbers)
{
    // CLI11 takes the word after an option as its value, whatever it looks like: a name that starts
    // with '-' is refused in every form but ./-x.wav, so a forgotten value never names a file.
    for (const auto* form : {"--out ./-x.wav", "--force --out ./-x.wav"})
    {
        // --force already stands on the line, so the second form gives the flag twice. That has to
        // parse, and still reads as true.
        const auto parsed = parse (juce::String ("--main a.wav --sidechain b.wav --force ") + form);
        ASSERT_TRUE (parsed.error.isEmpty()) << form << " -> " << parsed.error;
        // The name is kept as typed. Paths compare element by element, so a result tidied to
        // /work/folder/-x.wav, without the "." element, would not be equal.
        EXPECT_EQ (parsed.options.outputFile, workingFolder / "./-x.wav") << form;
        EXPECT_TRUE (parsed.options.force) << form;
    }
    // Just the refusal is checked, not its wording. A "--" before the name does not get it through
    // either.
    for (const auto* form : {"--out=-x.wav", "--out -- -x.wav", "--out -x.wav"})
        EXPECT_TRUE (parse (juce::String ("--main a.wav --sidechain b.wav ") + form).error.isNotEmpty()) << form;

    const auto parsed = parse ("--main a.wav --sidechain b.wav --out c.wav --output -3.5 --sc-gain=-24");
    ASSERT_TRUE (parsed.error.isEmpty()) << parsed.error;
    ASSERT_EQ (parsed.options.parameters.size(), 2u);
    // --sc-gain comes first although --output was typed first: the list does not follow the order
    // of typing, so code that reads it must go by parameterId and not by position on the line.
    EXPECT_FLOAT_EQ (parsed.options.parameters[0].value, -24.0f);
    EXPECT_FLOAT_EQ (parsed.options.parameters[1].value, -3.5f);
    // Joining with an absolute path on the right gives that path alone in std::filesystem, so an
    // absolute name ignores the working folder.
    EXPECT_EQ (parse ("--main /abs/a.wav --sidechain b.wav --out c.wav").options.mainFile,
               std::filesystem::path ("/abs/a.wav"));
}

TEST (RenderCommandLine, NumbersAreReadAsTypedWhateverTheirLength)
{
    // A regular expression once read these and overflowed the stack on 30,000 digits.
    const std::string many (30000, '0');
    // Padding with zeros must not change a value. "0." with 30,000 zeros and a 1 is 10 to the
    // power -30001, below the smallest double, and reads as 0 instead of being refused.
    // "-23.999999999999999999" is nearer to -24 than to any other double, so it lands exactly on
    // the lower end of the range. --sc-gain is used because its range, -24 to 24, takes both
    // signs.
    const std::pair<std::string, float> read[] = {
        {"5.", 5.0f},
        {".5", 0.5f},
        {"-.5", -0.5f},
        {"-0", 0.0f},
        {"007.250", 7.25f},
        {many + "12.5", 12.5f},
        {"-12." + many, -12.0f},
        {"0." + many + "1", 0.0f},
        {"0.1", 0.1f},
        {"-23.999999999999999999", -24.0f},
    };
    for (const auto& [text, value] : read)
    {
        // The option and its value are one word here, joined by "=", so neither a leading "-" nor
        // a space in the text can separate them.
        const auto parsed = parseCommandLine (
            {"--main", "a.wav", "--sidechain", "b.wav", "--out", "c.wav", "--sc-gain=" + text}, workingFolder);
        // Failure messages are cut short, as some of these texts are 30,000 characters long.
        ASSERT_TRUE (parsed.error.isEmpty()) << text.substr (0, 40) << " -> " << parsed.error.substring (0, 200);
        ASSERT_EQ (parsed.options.parameters.size(), 1u);
        EXPECT_FLOAT_EQ (parsed.options.parameters[0].value, value) << text.substr (0, 40);
        // What CLI11 converted is what NumberText read, to the bit.
        EXPECT_EQ (parsed.options.parameters[0].value, (float)parsePlainDecimal (text).value()) << text.substr (0, 40);
    }

    // A digit in Unicode's terms but not one of 0 to 9, so a check that accepts every kind of
    // digit would let it through.
    const std::string arabicIndicOne = "\xd9\xa1";
    // Well-formed decimals that no double can hold: the largest is about 1.8e308, while these are
    // 10 to the power 30000 and a negative number of 400 nines. They are refused with the same
    // message as malformed text.
    const std::string beyondADouble[] = {"1" + many, "-" + std::string (400, '9')};
    const std::string refused[] = {".",  "-",  "-.", "5..",          "1.2.3",          "--5",           "-+5", "1,5",
                                   " 5", "5 ", "5e", arabicIndicOne, beyondADouble[0], beyondADouble[1]};
    for (const auto& text : refused)
    {
        const auto parsed = parseCommandLine (
            {"--main", "a.wav", "--sidechain", "b.wav", "--out", "c.wav", "--sc-gain=" + text}, workingFolder);
        // The whole sentence is compared, with the text repeated in full. fromUTF8 is needed
        // because one of the texts holds bytes outside ASCII, which juce::String's plain char
        // constructor does not take.
        EXPECT_EQ (parsed.error, juce::String::fromUTF8 (("--sc-gain: Value " + text +
                                                          " is not a plain decimal number (digits with at most one "
                                                          "point and an optional leading -)")
                                                             .c_str()))
            << text.substr (0, 40);
    }
}

TEST (RenderCommandLine, PreRollTakesAWholeNumberOfSamples)
{
    // The parser takes 999999999999999999 although no file has a minute that long. The real limit
    // depends on the main file's sample rate, which the command line does not tell, so it is
    // tested with real files in RenderOutputTest.
    const std::pair<const char*, std::int64_t> accepted[] = {
        {"0", 0},
        {"37", 37},
        {"0007", 7},
        {"010", 10}, // decimal, never octal
        {"2880000", 2880000},
        {"999999999999999999", 999999999999999999},
    };
    for (const auto& [value, samples] : accepted)
    {
        for (const auto& line : {juce::String ("--pre-roll ") + value, juce::String ("--pre-roll=") + value})
        {
            const auto parsed = parse ("--main a.wav --sidechain b.wav --out c.wav " + line);
            ASSERT_TRUE (parsed.error.isEmpty()) << line << " -> " << parsed.error;
            EXPECT_EQ (parsed.options.preRollSamples, samples) << line;
        }
    }

    // Without the option there is no pre-roll.
    EXPECT_EQ (parse ("--main a.wav --sidechain b.wav --out c.wav").options.preRollSamples, 0);
    EXPECT_TRUE (helpText().contains ("--pre-roll SAMPLES")) << helpText();

    // "-1" must be taken as the option's value and refused as a number, not reported as an unknown
    // option. The last value is beyond the largest 64-bit integer, about 9.2e18, and gets a
    // message of its own instead of wrapping round.
    const std::pair<const char*, const char*> refused[] = {
        {"-1", "--pre-roll: Value -1 is not a whole number of samples (0 or more)"},
        {"1.5", "--pre-roll: Value 1.5 is not a whole number of samples (0 or more)"},
        {"1e3", "--pre-roll: Value 1e3 is not a whole number of samples (0 or more)"},
        {"12abc", "--pre-roll: Value 12abc is not a whole number of samples (0 or more)"},
        {"+5", "--pre-roll: Value +5 is not a whole number of samples (0 or more)"},
        {"0x10", "--pre-roll: Value 0x10 is not a whole number of samples (0 or more)"},
        {"1000000000000000000000", "--pre-roll: Value 1000000000000000000000 is more than a minute at any sample rate"},
    };
    for (const auto& [value, message] : refused)
    {
        const auto parsed = parse (juce::String ("--main a.wav --sidechain b.wav --out c.wav --pre-roll ") + value);
        EXPECT_EQ (parsed.error, message) << value;
    }
}

// The settings are built by hand, so applyParameterSettings is tested without the parser. Three
// values sit on the edge of their range: 100 is the top for amount, 0.1 the bottom for attack and
// 500 the bottom for high-freq. The ends therefore count as allowed.
TEST (RenderParameters, ValuesInsideTheRangeReachTheProcessor)
{
    VornikGougeProcessor processor;
    RenderOptions options;
    options.parameters = {{"--amount", ParameterIds::amount, 100.0f},
                          {"--attack", ParameterIds::attack, 0.1f},
                          {"--high-freq", ParameterIds::highFreq, 500.0f},
                          {"--output", ParameterIds::outputTrim, -7.5f}};
    // Bypass travels in a field of its own and not in the parameter list, yet must arrive as a
    // parameter with the value 1.
    options.bypass = true;

    ASSERT_TRUE (applyParameterSettings (processor, options).isEmpty());
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::amount)->load(), 100.0f);
    // 1e-6 leaves more room for rounding than EXPECT_FLOAT_EQ, which allows four units in the last
    // place, about 3e-8 at 0.1.
    EXPECT_NEAR (processor.parameters.getRawParameterValue (ParameterIds::attack)->load(), 0.1f, 1.0e-6f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::highFreq)->load(), 500.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::outputTrim)->load(), -7.5f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::bypass)->load(), 1.0f);
}

// The parser refuses such values already; here the same limits are checked again for settings that
// reach applyParameterSettings by another way.
TEST (RenderParameters, ValuesOutsideTheRangeAreRefusedWithTheRange)
{
    // The message gives the number in short form, the range and its unit, and is compared in full.
    const std::tuple<const char*, const char*, float, const char*> cases[] = {
        {"--amount", ParameterIds::amount, 100.5f, "--amount 100.5 is outside the allowed range 0..100 %"},
        {"--sc-gain", ParameterIds::scGain, -30.0f, "--sc-gain -30 is outside the allowed range -24..24 dB"},
        {"--attack", ParameterIds::attack, 0.0f, "--attack 0 is outside the allowed range 0.1..100 ms"},
        {"--release", ParameterIds::release, 2000.0f, "--release 2000 is outside the allowed range 5..1000 ms"},
        {"--low-freq", ParameterIds::lowFreq, 10.0f, "--low-freq 10 is outside the allowed range 20..5000 Hz"},
        {"--high-freq", ParameterIds::highFreq, 22000.0f,
         "--high-freq 22000 is outside the allowed range 500..20000 Hz"},
        {"--smooth", ParameterIds::smooth, -1.0f, "--smooth -1 is outside the allowed range 0..100 %"},
        {"--mix", ParameterIds::mix, 101.0f, "--mix 101 is outside the allowed range 0..100 %"},
        {"--output", ParameterIds::outputTrim, 12.5f, "--output 12.5 is outside the allowed range -24..12 dB"},
    };

    for (const auto& [option, id, value, message] : cases)
    {
        VornikGougeProcessor processor;
        // Read before the attempt, so that the check below can tell "left alone" from "moved to
        // the nearest limit": amount 100.5 must leave this value and not set 100.
        const float before = processor.parameters.getRawParameterValue (id)->load();
        RenderOptions options;
        options.parameters = {{option, id, value}};

        EXPECT_EQ (applyParameterSettings (processor, options), message);
        EXPECT_EQ (processor.parameters.getRawParameterValue (id)->load(), before) << option << " must not be clamped";
    }
}
TEST (RenderCommandLine, PresetGivesEveryValueOfTheDataFileAndTypedOptionsWin)
{
    // The expected values come from the preset data file, so a changed or added preset is covered
    // without touching the loop below.
    const auto list = presets::readFactoryPresets (juce::File (GOUGE_PRESET_DATA));
    ASSERT_TRUE (list.error.isEmpty()) << list.error;
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE (list.presets.empty());

    for (const auto& preset : list.presets)
    {
        // Its name as listed, in another case, or as its files call it; before or after other options.
        for (const auto& line :
             {"--preset \"" + preset.name + "\" --main a.wav --sidechain b.wav --out c.wav",
              "--main a.wav --sidechain b.wav --out c.wav --preset \"" + preset.name.toUpperCase() + "\"",
              "--main a.wav --sidechain b.wav --out c.wav --preset=" + preset.slug()})
        {
            const auto parsed = parse (line);
            ASSERT_TRUE (parsed.error.isEmpty()) << line << " -> " << parsed.error;
            // Whichever spelling was typed, the options carry the name as listed.
            EXPECT_EQ (parsed.options.presetName, preset.name) << line;

            // A new processor for each line, so no value can be left over from the spelling tried
            // before.
            VornikGougeProcessor processor;
            ASSERT_TRUE (applyParameterSettings (processor, parsed.options).isEmpty()) << line;
            for (const auto& value : preset.values)
                EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (value.parameterId)->load(), value.value)
                    << line << ": " << value.parameterId;
        }

        // --amount stands before --preset in one line and after it in the other. A parser that let
        // the last option win would fail the first line.
        for (const auto& line :
             {"--amount 12.5 --main a.wav --sidechain b.wav --out c.wav --preset " + preset.slug(),
              "--preset " + preset.slug() + " --main a.wav --sidechain b.wav --out c.wav --amount 12.5"})
        {
            const auto parsed = parse (line);
            ASSERT_TRUE (parsed.error.isEmpty()) << line << " -> " << parsed.error;
            VornikGougeProcessor processor;
            ASSERT_TRUE (applyParameterSettings (processor, parsed.options).isEmpty()) << line;
            EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::amount)->load(), 12.5f) << line;
            // Release still has the preset's value: a typed option replaces one value, not the
            // whole preset. The lookup relies on preset.values being in the order that
            // parameterIndex counts in.
            EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::release)->load(),
                             preset.values[parameterIndex (ParameterIds::release)].value)
                << line;
        }

        EXPECT_TRUE (helpText().contains (preset.name.quoted())) << preset.name;
    }

    // Part of a name is not enough, and doubled spaces are not merged. The first message continues
    // with the list of names, so this case also needs "Kick Against Bass" to be the first preset,
    // with another after it.
    const std::pair<const char*, const char*> refused[] = {
        {"--preset Kick", "--preset: 'Kick' is not a factory preset; choose one of \"Kick Against Bass\", "},
        {"--preset \"Kick  Against Bass\"", "--preset: 'Kick  Against Bass' is not a factory preset"},
        {"--preset", "--preset: 1 required NAME missing"},
        {"--preset=", "--preset: 1 required NAME missing"},
    };
    for (const auto& [words, message] : refused)
    {
        const auto parsed = parse (juce::String ("--main a.wav --sidechain b.wav --out c.wav ") + words);
        EXPECT_TRUE (parsed.error.startsWith (message)) << words << " -> " << parsed.error;
    }
}

#if JUCE_LINUX || JUCE_MAC
// Built for Linux and macOS alone, because it needs /bin/sh and ulimit.
TEST (RenderCommandLine, ANumberOfAnyLengthIsReadOrRefusedOnASmallStack)
{
    const auto folder = test::freshOutputFolder ("long-numbers");
    const auto main = folder.getChildFile ("main.wav");
    const auto kick = folder.getChildFile ("kick.wav");
    // A tenth of a second of audio, 4800 samples at 48 kHz, keeps the accepted cases quick, since
    // they render the file for real.
    test::writeWav (main, test::makeBass (2, 4800, 48000.0), 48000.0);
    test::writeWav (kick, test::makeKicks (1, 4800, 48000.0), 48000.0);

    struct Case
    {
        juce::String amount;
        // 0 when the file was rendered, 2 when the command line was refused.
        int exitCode;
        const char* message; // the start of standard error
    };
    // The messages differ in what they quote. Text that is no usable decimal is repeated as typed,
    // hence "999" and "555". A number outside the range is shown as converted: "100." with 30,000
    // fives becomes 100.55555555555556.
    const Case cases[] = {
        {juce::String::repeatedString ("0", 3298) + "50", 0, ""}, // 50, in 3,300 characters
        {juce::String::repeatedString ("0", 29998) + "50", 0, ""},
        {juce::String::repeatedString ("9", 30000), 2, "gouge-render: --amount: Value 999"},
        {"100." + juce::String::repeatedString ("5", 30000), 2,
         "gouge-render: --amount: Value 100.55555555555556 not in"},
        {juce::String::repeatedString ("5", 30000) + "x", 2, "gouge-render: --amount: Value 555"},
    };
    // The shell takes the word after its script as $0, here the renderer, and the rest as "$@".
    // exec then replaces the shell, so the exit code and signal seen below are the renderer's own.
    for (const auto& [amount, exitCode, message] : cases)
    {
        const auto out = folder.getChildFile ("out.wav");
        // The cases share one output name. A file left by an accepted case would make
        // existsAsFile() true for a refused one.
        out.deleteFile();
        // A 1 MiB stack for the renderer's main thread, as a small ulimit -s gives it.
        const auto run =
            gouge::test::runChild ({"/bin/sh", "-c", "ulimit -s 1024 && exec \"$0\" \"$@\"", GOUGE_RENDER_EXECUTABLE,
                                    "--quiet", "--main", main.getFullPathName(), "--sidechain", kick.getFullPathName(),
                                    "--out", out.getFullPathName(), "--amount", amount},
                                   gouge::test::ChildOutput::standardError, 600);
        const auto what = amount.substring (0, 20) + "... (" + juce::String (amount.length()) + " characters)";
        // Running out of stack ends a process by a signal, so this is checked before the exit code
        // is looked at.
        ASSERT_TRUE (run.started && ! run.timedOut && run.signal == 0) << what << ": " << run.describeEnd();
        EXPECT_EQ (run.exitCode, exitCode) << what << ": " << run.output.substring (0, 300);
        // An empty message matches whatever was written, so the accepted cases rest on the exit
        // code and the file.
        EXPECT_TRUE (run.output.startsWith (message)) << what << ": " << run.output.substring (0, 300);
        // A refused command line must leave no output file behind.
        EXPECT_EQ (out.existsAsFile(), exitCode == 0) << what;
    }
}
#endif
} // namespace gouge::render
