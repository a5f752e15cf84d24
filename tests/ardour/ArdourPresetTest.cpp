// The built LV2 in Ardour 7 run headless (tests/ardour/gouge-preset.lua): a preset Ardour saved of
// the plug-in and loaded again, after changes to its parameters, leaves the plug-in playing the
// preset's values, also when the changes were made just before the load and had not yet reached
// the plug-in. What the plug-in plays is read from its own state, saved by Ardour as a preset
// after each load. Ardour's private configuration, cache, home and plug-in folders are under
// build/test-output/ardour/preset.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace gouge::ardour_test
{
namespace
{
constexpr int timeoutSeconds = 300;

using Values = std::map<juce::String, double>; // parameter ID, value

struct PresetRun
{
    juce::String failure; // empty when Ardour ran the script to its end
    juce::String log;
    std::map<juce::String, juce::File> presets; // the preset saved at each step
    std::map<juce::String, Values> shown;       // Ardour's controls at each step
};

/** The parameter values in a preset's state, as the LV2 wrapper stores it: a string property
    holding the processor's state in JUCE's base-64 form, an XML tree behind an 8-byte header. */
Values readPluginValues (const juce::File& preset)
{
    const auto text = preset.loadFileAsString();
    const auto literal = text.fromFirstOccurrenceOf (":StateString>", false, false)
                             .fromFirstOccurrenceOf ("\"", false, false)
                             .upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock state;
    if (literal.isEmpty() || ! state.fromBase64Encoding (literal) || state.getSize() <= 8)
        return {};

    Values values;
    if (const auto xml =
            juce::parseXML (juce::String::fromUTF8 ((const char*)state.getData() + 8, (int)state.getSize() - 8)))
        for (const auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
            values[parameter->getStringAttribute ("id")] = parameter->getDoubleAttribute ("value");

    return values;
}

PresetRun runArdour()
{
    PresetRun run;
    const juce::File ardourLua ("/usr/bin/ardour7-lua");
    if (! ardourLua.existsAsFile())
    {
        run.failure = "Ardour 7 is not installed (scripts/bootstrap.sh installs Debian's ardour package)";
        return run;
    }

    const auto work = juce::File (GOUGE_TEST_OUTPUT_DIR).getChildFile ("ardour/preset");
    work.deleteRecursively();
    for (const auto* folder : {"config", "cache", "home", "plugins/lv2"})
        work.getChildFile (folder).createDirectory();

    const juce::File bundle (GOUGE_LV2_BUNDLE);
    if (! bundle.copyDirectoryTo (work.getChildFile ("plugins/lv2").getChildFile (bundle.getFileName())))
    {
        run.failure = "the built bundle could not be copied";
        return run;
    }

    // ARDOUR_FPU_FLAGS=15 overrides the CPU features Ardour 7.3 detects: on AVX-512 CPUs it crashes in its own code.
    const juce::StringArray command{"/usr/bin/timeout",
                                    juce::String (timeoutSeconds),
                                    "/usr/bin/env",
                                    "XDG_CONFIG_HOME=" + work.getChildFile ("config").getFullPathName(),
                                    "XDG_CACHE_HOME=" + work.getChildFile ("cache").getFullPathName(),
                                    "HOME=" + work.getChildFile ("home").getFullPathName(),
                                    "LV2_PATH=" + work.getChildFile ("plugins/lv2").getFullPathName(),
                                    "ARDOUR_FPU_FLAGS=15",
                                    "GOUGE_SESSION_FOLDER=" + work.getChildFile ("session").getFullPathName(),
                                    "GOUGE_PLUGIN_NAME=Vornik Gouge",
                                    ardourLua.getFullPathName(),
                                    GOUGE_ARDOUR_PRESET_SCRIPT};
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.failure = "could not start ardour7-lua";
        return run;
    }

    run.log = process.readAllProcessOutput();
    process.waitForProcessToFinish (timeoutSeconds * 1000);

    for (const auto& line : juce::StringArray::fromLines (run.log))
    {
        auto words = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("gouge:\t", false, false), "\t", "");
        if (! line.startsWith ("gouge:"))
            continue;
        if (words[0] == "shown" && words.size() == 4)
            run.shown[words[1]][words[2]] = words[3].getDoubleValue();
        else if (words[0] == "preset" && words.size() == 3)
            run.presets[words[1]] = juce::URL (words[2]).getLocalFile();
    }

    if (process.getExitCode() != 0 || ! run.log.contains ("gouge:\tclosed"))
        run.failure = "ardour7-lua failed (exit code " + juce::String (process.getExitCode()) + "):\n" +
                      run.log.getLastCharacters (3000);

    return run;
}

class ArdourPreset : public ::testing::TestWithParam<const char*>
{
public:
    static void SetUpTestSuite() { run = std::make_unique<PresetRun> (runArdour()); }
    static void TearDownTestSuite() { run.reset(); }

protected:
    static std::unique_ptr<PresetRun> run;
};

std::unique_ptr<PresetRun> ArdourPreset::run;

TEST_P (ArdourPreset, LoadLeavesThePluginPlayingThePreset)
{
    ASSERT_TRUE (run->failure.isEmpty()) << run->failure;
    const auto saved = readPluginValues (run->presets["saved"]);
    const auto held = readPluginValues (run->presets[GetParam()]);
    ASSERT_EQ (saved.size(), 10u) << run->presets["saved"].getFullPathName();

    EXPECT_DOUBLE_EQ (saved.at ("amount"), 90.0);
    for (const auto& [id, value] : saved)
    {
        ASSERT_EQ (held.count (id), 1u) << id << " is missing after the step " << GetParam();
        EXPECT_DOUBLE_EQ (held.at (id), value) << id << " after the step " << GetParam();
    }

    // What Ardour's own controls show: before the changes, the values Ardour set; after a load, the
    // preset's or (Ardour 7.3 does not move a control for a value the plug-in reports, see
    // DEVELOPERS.md) the last value Ardour set, never anything else.
    const std::map<juce::String, double> setBeforeSaving{
        {"amount", 90.0}, {"release", 50.0}, {"mix", 70.0}, {"outputTrim", -3.0}};
    const std::map<juce::String, double> changes{{"amount", 100.0}, {"scGain", 12.0},   {"attack", 1.0},
                                                 {"release", 40.0}, {"lowFreq", 200.0}, {"highFreq", 2000.0},
                                                 {"smooth", 80.0},  {"mix", 50.0},      {"outputTrim", -6.0}};
    for (const auto& [id, value] : setBeforeSaving)
    {
        ASSERT_EQ (run->shown["saved"].count (id), 1u) << "Ardour shows no control for " << id;
        EXPECT_NEAR (run->shown["saved"].at (id), value, 1.0e-4) << id << " as Ardour shows it before the changes";
    }
    ASSERT_GE (run->shown[GetParam()].size(), 9u) << "Ardour shows a control for every parameter but bypass";
    for (const auto& [id, shownValue] : run->shown[GetParam()])
    {
        std::cout << "Ardour shows " << id << " = " << shownValue << ", the plug-in plays "
                  << (held.count (id) == 1 ? juce::String (held.at (id)) : juce::String ("?")) << "\n";
        ASSERT_EQ (held.count (id), 1u) << id;
        const bool showsThePreset = std::abs (shownValue - held.at (id)) < 1.0e-4;
        const bool showsTheLastSetValue = changes.count (id) == 1 && std::abs (shownValue - changes.at (id)) < 1.0e-4;
        EXPECT_TRUE (showsThePreset || showsTheLastSetValue)
            << id << ": Ardour shows " << shownValue << ", the preset holds " << held.at (id);
    }
}

INSTANTIATE_TEST_SUITE_P (
    LV2, ArdourPreset, ::testing::Values ("loaded", "loaded-right-after-changes"),
    [] (const auto& paramInfo)
    { return juce::String (paramInfo.param).retainCharacters ("abcdefghijklmnopqrstuvwxyz").toStdString(); });
} // namespace
} // namespace gouge::ardour_test
