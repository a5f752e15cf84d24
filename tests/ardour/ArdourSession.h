#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace gouge::ardour_test
{
enum class PluginFormat
{
    vst3,
    lv2
};

juce::String formatName (PluginFormat format);

/** One plug-in input as Ardour wired it: the buffer it feeds the pin (the track's channels
    come first, then the sidechain input's; -1 for none) and how the plug-in describes the pin. */
struct PinWiring
{
    int pin = 0;
    int buffer = -1;
    bool sidechain = false;
    juce::String name;
};

/** The two files put on the session's tracks: stereo float WAVs of the same length and rate. */
struct BounceInputs
{
    juce::File bass;
    juce::File kick;
    int length = 0;
    double sampleRate = 0.0;
};

/** What Ardour did with the plug-in: its pin wiring, what it can automate, and the two exports. */
struct ArdourBounce
{
    juce::String failure; // empty when Ardour ran both steps and wrote both exports
    juce::String log;     // everything Ardour and its scanner printed
    juce::String backend;
    std::vector<PinWiring> pins;
    juce::StringArray automatable; // "parameter 3 Attack", "property <URI>", ...
    int latencyPreRoll = -1;       // the session's worst latency pre-roll, in whole cycles
    int playbackLatency = -1;      // the bass track's playback latency
    int cycleSize = -1;            // the backend's block size

    /** Samples of silence the plug-in runs in the export's roll before the file's first sample. */
    int exportPreRoll() const { return latencyPreRoll - playbackLatency; }
    juce::File activeExport;      // the session exported with the plug-in active
    juce::File deactivatedExport; // and with the plug-in deactivated
};

/** Runs Ardour 7 headless (ardour7-lua, the "None (Dummy)" backend) with private configuration,
    cache, home and plug-in folders inside workFolder, so the user's own settings and plug-ins are
    never read or touched: a new session with a bass and a kick track, the built bundle of the
    format on the bass track, the kick on its sidechain through Ardour's own sidechain input, and
    two float exports of the session. */
ArdourBounce runArdourBounce (PluginFormat format, const BounceInputs& inputs, const juce::File& workFolder);
} // namespace gouge::ardour_test
