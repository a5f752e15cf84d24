#include "cli/RenderOptions.h"
#include "FactoryPresets.h"
#include "cli/ParameterSettings.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterTable.h"
#include "engine/VornikGougeProcessor.h"

#include <gtest/gtest.h>

namespace gouge::render
{
namespace
{
const std::filesystem::path workingFolder = "/work/folder";

std::vector<std::string> wordsOf (const juce::String& line)
{
    std::vector<std::string> words;
    for (const auto& word : juce::StringArray::fromTokens (line, " ", "\""))
        words.push_back (word.unquoted().toStdString());
    return words;
}

ParsedCommandLine parse (const juce::String& line) { return parseCommandLine (wordsOf (line), workingFolder); }
} // namespace

TEST (RenderCommandLine, ReadsFilesParametersAndPictures)
{
    const auto parsed = parse ("--main in/bass.wav --sidechain=kick.flac --out out.wav --amount 80 --release=60.5 "
                               "--output -3 --bypass --float --force -q --cut-map map.png --snapshot ed.png --at 1.25");
    ASSERT_TRUE (parsed.error.isEmpty()) << parsed.error;

    const auto& options = parsed.options;
    EXPECT_EQ (options.mainFile, workingFolder / "in/bass.wav");
    EXPECT_EQ (options.sidechainFile, workingFolder / "kick.flac");
    EXPECT_EQ (options.outputFile, workingFolder / "out.wav");
    EXPECT_EQ (options.cutMapFile, workingFolder / "map.png");
    EXPECT_EQ (options.snapshotFile, workingFolder / "ed.png");
    EXPECT_DOUBLE_EQ (options.snapshotSeconds.value_or (-1.0), 1.25);
    EXPECT_TRUE (options.bypass && options.floatOutput && options.force && options.quiet);

    ASSERT_EQ (options.parameters.size(), 3u);
    EXPECT_EQ (options.parameters[0].parameterId, ParameterIds::amount);
    EXPECT_FLOAT_EQ (options.parameters[0].value, 80.0f);
    EXPECT_EQ (options.parameters[1].parameterId, ParameterIds::release);
    EXPECT_FLOAT_EQ (options.parameters[1].value, 60.5f);
    EXPECT_EQ (options.parameters[2].parameterId, ParameterIds::outputTrim);
    EXPECT_FLOAT_EQ (options.parameters[2].value, -3.0f);
}

TEST (RenderCommandLine, RefusesMalformedCommandLines)
{
    const std::pair<const char*, const char*> cases[] = {
        {"--main a.wav --sidechain b.wav --out c.wav --loud", "unknown option '--loud'"},
        {"--main a.wav --sidechain b.wav --out", "--out needs a value"},
        {"--main a.wav --sidechain b.wav --out c.wav --amount lots", "--amount needs a number, got 'lots'"},
        {"--main a.wav --sidechain b.wav --out c.wav --amount 12abc", "--amount needs a number, got '12abc'"},
        {"--main a.wav --sidechain b.wav --out c.wav --attack nan", "--attack needs a number, got 'nan'"},
        {"--main a.wav --sidechain b.wav --out c.wav --at 2", "--at needs --snapshot"},
        {"--main a.wav --sidechain b.wav --out c.wav --snapshot s.png --at -1", "--at needs a time in seconds"},
        {"--sidechain b.wav --out c.wav", "--main is missing"},
        {"--main a.wav --out c.wav", "--sidechain is missing"},
        {"--main a.wav --sidechain b.wav", "--out is missing"},
        {"--demo d --main a.wav", "--demo writes its own files"},
        {"--main a.wav --sidechain b.wav --out c.wav --force=yes", "--force takes no value"},
        // What the user typed is echoed, not the number it became.
        {"--main a.wav --sidechain b.wav --out c.wav --amount 100.0001",
         "--amount 100.0001 is outside the allowed range 0..100 %"},
        {"--main a.wav --sidechain b.wav --out c.wav --release 4.99999999", "--release 4.99999999 is outside"},
        {"--main a.wav --sidechain b.wav --out c.wav --amount 1e2", "--amount needs a number, got '1e2'"},
        {"--main a.wav --sidechain b.wav --out c.wav --amount 0x10", "--amount needs a number, got '0x10'"},
        {"--main a.wav --sidechain b.wav --out c.wav --amount +5", "--amount needs a number, got '+5'"},
        {"--main a.wav --sidechain b.wav --out c.wav --mix inf", "--mix needs a number, got 'inf'"},
        {"--main a.wav --sidechain b.wav --out c.wav --snapshot s.png --at 1e1", "--at needs a time in seconds"},
        // A forgotten value does not take the next option as a file name.
        {"--main a.wav --sidechain b.wav --out --force", "--out needs a value, got the option-like '--force'"},
        {"--main -x.wav --sidechain b.wav --out c.wav", "--main needs a value, got the option-like '-x.wav'"},
        {"--main a.wav --sidechain b.wav --out c.wav stray.wav", "'stray.wav' belongs to no option"},
        {"--main a.wav --sidechain b.wav --out=", "--out needs a value"},
        {"--demo d --out c.wav", "--demo writes its own files"},
        {"--demo d --stats s.csv", "--demo writes its own files"},
    };

    for (const auto& [line, message] : cases)
    {
        const auto parsed = parse (line);
        EXPECT_TRUE (parsed.error.startsWith (message)) << line << " -> " << parsed.error;
    }
}

TEST (RenderCommandLine, NamesThatStartWithADashAndNegativeNumbers)
{
    const std::pair<const char*, const char*> forms[] = {
        {"--out -- -x.wav", "-x.wav"},
        {"--out=-x.wav", "-x.wav"},
        {"--out ./-x.wav", "./-x.wav"},
        {"--out -- --force", "--force"},
    };
    for (const auto& [form, name] : forms)
    {
        const auto parsed = parse (juce::String ("--main a.wav --sidechain b.wav --force ") + form);
        ASSERT_TRUE (parsed.error.isEmpty()) << form << " -> " << parsed.error;
        EXPECT_EQ (parsed.options.outputFile, workingFolder / name) << form;
        EXPECT_TRUE (parsed.options.force) << form;
    }

    const auto parsed = parse ("--main a.wav --sidechain b.wav --out c.wav --output -3.5 --sc-gain=-24");
    ASSERT_TRUE (parsed.error.isEmpty()) << parsed.error;
    ASSERT_EQ (parsed.options.parameters.size(), 2u);
    EXPECT_FLOAT_EQ (parsed.options.parameters[0].value, -24.0f);
    EXPECT_FLOAT_EQ (parsed.options.parameters[1].value, -3.5f);
    EXPECT_EQ (parse ("--main /abs/a.wav --sidechain b.wav --out c.wav").options.mainFile,
               std::filesystem::path ("/abs/a.wav"));
}

TEST (RenderCommandLine, NumbersAreReadAsTypedWhateverTheirLength)
{
    // A regular expression once read these and overflowed the stack on 30,000 digits.
    const std::string many (30000, '0');
    const std::pair<std::string, float> read[] = {
        {"5.", 5.0f},       {".5", 0.5f},           {"-.5", -0.5f},          {"-0", 0.0f},
        {"007.250", 7.25f}, {many + "12.5", 12.5f}, {"-12." + many, -12.0f}, {"0." + many + "1", 0.0f},
    };
    for (const auto& [text, value] : read)
    {
        const auto parsed = parseCommandLine (
            {"--main", "a.wav", "--sidechain", "b.wav", "--out", "c.wav", "--sc-gain=" + text}, workingFolder);
        ASSERT_TRUE (parsed.error.isEmpty()) << text.substr (0, 40) << " -> " << parsed.error.substring (0, 200);
        ASSERT_EQ (parsed.options.parameters.size(), 1u);
        EXPECT_FLOAT_EQ (parsed.options.parameters[0].value, value) << text.substr (0, 40);
    }

    const std::string arabicIndicOne = "\xd9\xa1";
    const std::string beyondADouble[] = {"1" + many, "-" + std::string (400, '9')};
    const std::string refused[] = {".",  "-",  "-.", "5..",          "1.2.3",          "--5",           "-+5", "1,5",
                                   " 5", "5 ", "5e", arabicIndicOne, beyondADouble[0], beyondADouble[1]};
    for (const auto& text : refused)
    {
        const auto parsed = parseCommandLine (
            {"--main", "a.wav", "--sidechain", "b.wav", "--out", "c.wav", "--sc-gain=" + text}, workingFolder);
        EXPECT_EQ (parsed.error, juce::String::fromUTF8 (("--sc-gain needs a number, got '" + text + "'").c_str()))
            << text.substr (0, 40);
    }
}

TEST (RenderCommandLine, PreRollTakesAWholeNumberOfSamples)
{
    const std::pair<const char*, std::int64_t> accepted[] = {
        {"0", 0}, {"37", 37}, {"0007", 7}, {"2880000", 2880000}, {"999999999999999999", 999999999999999999},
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

    EXPECT_EQ (parse ("--main a.wav --sidechain b.wav --out c.wav").options.preRollSamples, 0);
    EXPECT_TRUE (helpText().contains ("--pre-roll SAMPLES")) << helpText();

    const std::pair<const char*, const char*> refused[] = {
        {"-1", "--pre-roll needs a whole number of samples (0 or more), got '-1'"},
        {"1.5", "--pre-roll needs a whole number of samples (0 or more), got '1.5'"},
        {"1e3", "--pre-roll needs a whole number of samples (0 or more), got '1e3'"},
        {"12abc", "--pre-roll needs a whole number of samples (0 or more), got '12abc'"},
        {"+5", "--pre-roll needs a whole number of samples (0 or more), got '+5'"},
        {"1000000000000000000000", "--pre-roll 1000000000000000000000 is more than a minute at any sample rate"},
    };
    for (const auto& [value, message] : refused)
    {
        const auto parsed = parse (juce::String ("--main a.wav --sidechain b.wav --out c.wav --pre-roll ") + value);
        EXPECT_EQ (parsed.error, message) << value;
    }
}

TEST (RenderParameters, ValuesInsideTheRangeReachTheProcessor)
{
    VornikGougeProcessor processor;
    RenderOptions options;
    options.parameters = {{"--amount", ParameterIds::amount, 100.0f},
                          {"--attack", ParameterIds::attack, 0.1f},
                          {"--high-freq", ParameterIds::highFreq, 500.0f},
                          {"--output", ParameterIds::outputTrim, -7.5f}};
    options.bypass = true;

    ASSERT_TRUE (applyParameterSettings (processor, options).isEmpty());
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::amount)->load(), 100.0f);
    EXPECT_NEAR (processor.parameters.getRawParameterValue (ParameterIds::attack)->load(), 0.1f, 1.0e-6f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::highFreq)->load(), 500.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::outputTrim)->load(), -7.5f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::bypass)->load(), 1.0f);
}

TEST (RenderParameters, ValuesOutsideTheRangeAreRefusedWithTheRange)
{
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
        const float before = processor.parameters.getRawParameterValue (id)->load();
        RenderOptions options;
        options.parameters = {{option, id, value}};

        EXPECT_EQ (applyParameterSettings (processor, options), message);
        EXPECT_EQ (processor.parameters.getRawParameterValue (id)->load(), before) << option << " must not be clamped";
    }
}
TEST (RenderCommandLine, PresetGivesEveryValueOfTheDataFileAndTypedOptionsWin)
{
    const auto list = presets::readFactoryPresets (juce::File (GOUGE_PRESET_DATA));
    ASSERT_TRUE (list.error.isEmpty()) << list.error;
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
            EXPECT_EQ (parsed.options.presetName, preset.name) << line;

            VornikGougeProcessor processor;
            ASSERT_TRUE (applyParameterSettings (processor, parsed.options).isEmpty()) << line;
            for (const auto& value : preset.values)
                EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (value.parameterId)->load(), value.value)
                    << line << ": " << value.parameterId;
        }

        for (const auto& line :
             {"--amount 12.5 --main a.wav --sidechain b.wav --out c.wav --preset " + preset.slug(),
              "--preset " + preset.slug() + " --main a.wav --sidechain b.wav --out c.wav --amount 12.5"})
        {
            const auto parsed = parse (line);
            ASSERT_TRUE (parsed.error.isEmpty()) << line << " -> " << parsed.error;
            VornikGougeProcessor processor;
            ASSERT_TRUE (applyParameterSettings (processor, parsed.options).isEmpty()) << line;
            EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::amount)->load(), 12.5f) << line;
            EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (ParameterIds::release)->load(),
                             preset.values[parameterIndex (ParameterIds::release)].value)
                << line;
        }

        EXPECT_TRUE (helpText().contains (preset.name.quoted())) << preset.name;
    }

    const std::pair<const char*, const char*> refused[] = {
        {"--preset Kick", "--preset 'Kick' is not a factory preset; choose one of \"Kick Against Bass\", "},
        {"--preset \"Kick  Against Bass\"", "--preset 'Kick  Against Bass' is not a factory preset"},
        {"--preset", "--preset needs a value"},
        {"--preset=", "--preset needs a value"},
    };
    for (const auto& [words, message] : refused)
    {
        const auto parsed = parse (juce::String ("--main a.wav --sidechain b.wav --out c.wav ") + words);
        EXPECT_TRUE (parsed.error.startsWith (message)) << words << " -> " << parsed.error;
    }
}
} // namespace gouge::render
