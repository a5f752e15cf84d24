#include "ArdourSession.h"

#include "support/ChildRun.h"

namespace gouge::ardour_test
{
namespace
{
const juce::File ardourLua ("/usr/bin/ardour7-lua");
const juce::File ardourLibraries ("/usr/lib/ardour7");
const juce::File vst3Scanner = ardourLibraries.getChildFile ("ardour-vst3-scanner");
const juce::File script (GOUGE_ARDOUR_SCRIPT);
const juce::File exportSettings (GOUGE_ARDOUR_EXPORT_SETTINGS);
constexpr const char* exportPresetId = "6b0e2b8e-3f0f-4d5e-9a53-2f1c8d7a4e10"; // export/gouge-float.preset
constexpr int stepTimeoutSeconds = 300;

juce::File builtBundle (PluginFormat format)
{
    return juce::File (format == PluginFormat::vst3 ? GOUGE_VST3_BUNDLE : GOUGE_LV2_BUNDLE);
}

/** The private folders of one run. */
struct PrivateFolders
{
    explicit PrivateFolders (const juce::File& root)
        : config (root.getChildFile ("config"))
        , cache (root.getChildFile ("cache"))
        , home (root.getChildFile ("home"))
        , vst3 (root.getChildFile ("plugins/vst3"))
        , lv2 (root.getChildFile ("plugins/lv2"))
        , session (root.getChildFile ("session"))
        , exports (root.getChildFile ("export"))
    {
        for (const auto& folder : {config, cache, home, vst3, lv2, exports})
            folder.createDirectory();
    }

    juce::File config, cache, home, vst3, lv2, session, exports;
};

/** Ardour's user configuration: the VST3 search path is the private plug-in folder, and the
    export preset the test uses (a float WAV at the session rate, nothing else done to it). */
void writeArdourConfiguration (const PrivateFolders& folders)
{
    const auto ardourFolder = folders.config.getChildFile ("ardour7");
    ardourFolder.getChildFile ("export").createDirectory();
    for (const auto& entry : juce::RangedDirectoryIterator (exportSettings, false, "gouge-float.*"))
        entry.getFile().copyFileTo (ardourFolder.getChildFile ("export").getChildFile (entry.getFile().getFileName()));

    juce::XmlElement ardour ("Ardour");
    auto* option = ardour.createNewChildElement ("Config")->createNewChildElement ("Option");
    option->setAttribute ("name", "plugin-path-vst3");
    option->setAttribute ("value", folders.vst3.getFullPathName());
    ardour.writeTo (ardourFolder.getChildFile ("config"));
}

/** Ardour 7.3's AVX-512F mixing routine (`x86_avx512f_mix_buffers_no_gain`) stores whole registers
    past the end of its destination while exporting, and the heap corruption aborts or crashes the
    bounce step, with or without a plug-in, on CPUs that have AVX-512F. Ardour fixed it in 8.5
    ("Fix potential memory corruption in AVX512f DSP"); Debian's 7.3 lacks the fix. Ardour reads
    these flags in place of its CPU detection: flush-to-zero, denormals-are-zero, SSE and SSE2
    only. The exported audio is the same bits either way. */
constexpr const char* ardourWithoutAvx512 = "ARDOUR_FPU_FLAGS=15";

/** Runs a command with the private folders as its environment and adds its output to log. */
gouge::test::ChildRun runWithPrivateEnvironment (const PrivateFolders& folders, const juce::StringArray& environment,
                                                 const juce::StringArray& command, juce::String& log)
{
    juce::StringArray line{"/usr/bin/env",
                           "XDG_CONFIG_HOME=" + folders.config.getFullPathName(),
                           "XDG_CACHE_HOME=" + folders.cache.getFullPathName(),
                           "HOME=" + folders.home.getFullPathName(),
                           "LV2_PATH=" + folders.lv2.getFullPathName(),
                           ardourWithoutAvx512};
    line.addArray (environment);
    line.addArray (command);

    auto run = gouge::test::runChild (line, gouge::test::ChildOutput::both, stepTimeoutSeconds);
    log << "$ " << command.joinIntoString (" ") << "\n" << run.output << "[" << run.describeEnd() << "]\n";
    return run;
}

/** Reads the "gouge:" lines the script prints. */
void readReport (const juce::String& output, ArdourBounce& bounce)
{
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (! line.startsWith ("gouge:"))
            continue;

        auto words = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("gouge:", false, false), "\t", "");
        words.trim();
        words.removeEmptyStrings();
        if (words.isEmpty())
            continue;

        if (words[0] == "backend" && words.size() > 1)
            bounce.backend = words[1];
        else if (words[0] == "pin" && words.size() >= 4)
            bounce.pins.push_back ({words[1].getIntValue(), words[2].getIntValue(), words[3] == "sidechain", words[4]});
        else if (words[0] == "latency" && words.size() >= 4)
        {
            bounce.latencyPreRoll = words[1].getIntValue();
            bounce.playbackLatency = words[2].getIntValue();
            bounce.cycleSize = words[3].getIntValue();
        }
        else if (words[0] == "automatable")
            bounce.automatable.add (
                words.joinIntoString (" ", 1).replace ("property-", "property ").replace ("parameter-", "parameter "));
    }
}
} // namespace

juce::String formatName (PluginFormat format) { return format == PluginFormat::vst3 ? "VST3" : "LV2"; }

ArdourBounce runArdourBounce (PluginFormat format, const BounceInputs& inputs, const juce::File& workFolder)
{
    ArdourBounce bounce;
    if (! ardourLua.existsAsFile() || ! vst3Scanner.existsAsFile())
    {
        bounce.failure = "Ardour 7 is not installed (scripts/bootstrap.sh installs Debian's ardour package)";
        return bounce;
    }

    workFolder.deleteRecursively();
    const PrivateFolders folders (workFolder);
    writeArdourConfiguration (folders);

    const auto bundle = builtBundle (format);
    const auto pluginFolder = format == PluginFormat::vst3 ? folders.vst3 : folders.lv2;
    const auto privateBundle = pluginFolder.getChildFile (bundle.getFileName());
    if (! bundle.isDirectory() || ! bundle.copyDirectoryTo (privateBundle))
    {
        bounce.failure = "the built bundle " + bundle.getFullPathName() + " could not be copied";
        return bounce;
    }

    // Ardour trusts the scanner's cache only when it is newer than the bundle to the second.
    const auto beforeTheScan = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1);
    privateBundle.setLastModificationTime (beforeTheScan);
    for (const auto& entry :
         juce::RangedDirectoryIterator (privateBundle, true, "*", juce::File::findFilesAndDirectories))
        entry.getFile().setLastModificationTime (beforeTheScan);

    // ardour7-lua reads VST3 plug-ins from the scanner's cache only; Ardour's GUI runs the scanner itself.
    if (format == PluginFormat::vst3)
    {
        const auto scan =
            runWithPrivateEnvironment (folders, {"LD_LIBRARY_PATH=" + ardourLibraries.getFullPathName()},
                                       {vst3Scanner.getFullPathName(), privateBundle.getFullPathName()}, bounce.log);
        if (! scan.succeeded())
        {
            bounce.failure = "Ardour's VST3 scanner refused the bundle (" + scan.describeEnd() + ")";
            return bounce;
        }
    }

    const juce::StringArray environment{
        "GOUGE_SESSION_FOLDER=" + folders.session.getFullPathName(),
        "GOUGE_SAMPLE_RATE=" + juce::String (juce::roundToInt (inputs.sampleRate)),
        "GOUGE_LENGTH=" + juce::String (inputs.length),
        "GOUGE_BASS_WAV=" + inputs.bass.getFullPathName(),
        "GOUGE_KICK_WAV=" + inputs.kick.getFullPathName(),
        "GOUGE_PLUGIN_NAME=Vornik Gouge",
        "GOUGE_PLUGIN_TYPE=" + formatName (format),
        "GOUGE_PLUGIN_STATE_TYPE=" + formatName (format).toLowerCase(),
        "GOUGE_EXPORT_FOLDER=" + folders.exports.getFullPathName(),
        juce::String ("GOUGE_EXPORT_PRESET=") + exportPresetId,
    };

    for (const auto* step : {"create", "bounce"})
    {
        const auto run = runWithPrivateEnvironment (
            folders, environment,
            {"GOUGE_STEP=" + juce::String (step), ardourLua.getFullPathName(), script.getFullPathName()}, bounce.log);
        readReport (run.output, bounce);

        const auto finished = juce::String ("gouge:\t") + (juce::String (step) == "create" ? "created" : "closed");
        if (! run.succeeded() || ! run.output.contains (finished))
        {
            bounce.failure = "ardour7-lua's " + juce::String (step) + " step failed (" + run.describeEnd() + "):\n" +
                             run.output.getLastCharacters (3000);
            return bounce;
        }
    }

    bounce.activeExport = folders.exports.getChildFile ("active.wav");
    bounce.deactivatedExport = folders.exports.getChildFile ("deactivated.wav");
    if (! bounce.activeExport.existsAsFile() || ! bounce.deactivatedExport.existsAsFile())
        bounce.failure = "Ardour wrote no export into " + folders.exports.getFullPathName();

    return bounce;
}
} // namespace gouge::ardour_test
