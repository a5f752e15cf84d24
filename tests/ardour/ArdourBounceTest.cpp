// The plug-in in a real DAW not built on JUCE: Ardour 7, headless. Each
// format's bundle from the build tree goes on a bass track with the kick fed to
// its sidechain by Ardour's own sidechain input, and Ardour's float export must
// equal gouge-render's output bit for bit once the renderer runs the same
// pre-roll of silence Ardour runs before an export.
#include "ArdourSession.h"
#include "support/RenderTestSupport.h"

#include "demo/DemoSignals.h"
#include "engine/ParameterTable.h"
#include "engine/VornikGougeProcessor.h"
#include "engine/dsp/BandGrid.h"
#include "io/AudioInput.h"
#include "run/OfflineRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace gouge::ardour_test
{
namespace
{
using render::test::readAudio;
using render::test::runRenderer;

const juce::File outputRoot = juce::File (GOUGE_TEST_OUTPUT_DIR).getChildFile ("ardour");

/** The demo's bass line and kick pattern as stereo float WAVs, so Ardour and
   the renderer read the very same samples. */
struct DemoInputs
{
    BounceInputs files;
    juce::AudioBuffer<float> bass;
    juce::AudioBuffer<float> kick;
};

const DemoInputs& demoInputs()
{
    static const DemoInputs inputs = []
    {
        const auto demo = render::synthesiseDemo();
        DemoInputs made;
        made.bass = render::toStereo (demo.bass);
        made.kick = render::toStereo (demo.kick);

        const auto folder = outputRoot.getChildFile ("inputs");
        folder.createDirectory();
        made.files = {folder.getChildFile ("bass.wav"), folder.getChildFile ("kick.wav"), made.bass.getNumSamples(),
                      render::DemoSignals::sampleRate};
        render::test::writeWav (made.files.bass, made.bass, made.files.sampleRate);
        render::test::writeWav (made.files.kick, made.kick, made.files.sampleRate);
        return made;
    }();
    return inputs;
}

/** Ardour runs once per format; every test of that format reads the same run.
 */
const ArdourBounce& bounceIn (PluginFormat format)
{
    static std::map<PluginFormat, ArdourBounce> bounces;
    if (const auto found = bounces.find (format); found != bounces.end())
        return found->second;

    return bounces[format] = runArdourBounce (format, demoInputs().files,
                                              outputRoot.getChildFile (formatName (format).toLowerCase()));
}

/** How far apart two stereo renders are, in dBFS of the difference signal. */
struct Difference
{
    bool identical = false;
    double peakDb = -std::numeric_limits<double>::infinity();
    double rmsDb = -std::numeric_limits<double>::infinity();

    juce::String describe() const
    {
        return identical ? juce::String ("bit-identical")
                         : "peak " + juce::String (peakDb, 1) + " dBFS, RMS " + juce::String (rmsDb, 1) + " dBFS";
    }
};

Difference compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference difference;
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return difference;

    double peak = 0.0, sumOfSquares = 0.0;
    difference.identical = true;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
    {
        difference.identical =
            difference.identical && std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                                                 sizeof (float) * (size_t)a.getNumSamples()) == 0;
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double d = (double)a.getSample (channel, i) - (double)b.getSample (channel, i);
            peak = std::max (peak, std::abs (d));
            sumOfSquares += d * d;
        }
    }

    const double rms = std::sqrt (sumOfSquares / (a.getNumChannels() * (double)a.getNumSamples()));
    difference.peakDb = juce::Decibels::gainToDecibels (peak, -400.0);
    difference.rmsDb = juce::Decibels::gainToDecibels (rms, -400.0);
    return difference;
}

juce::AudioBuffer<float> firstSamples (const juce::AudioBuffer<float>& source, int numSamples)
{
    juce::AudioBuffer<float> part (source.getNumChannels(), numSamples);
    for (int channel = 0; channel < source.getNumChannels(); ++channel)
        part.copyFrom (channel, 0, source, channel, 0, numSamples);
    return part;
}

/** The plug-in's own processor over the inputs' first numSamples, after a
 * pre-roll of silence. */
juce::AudioBuffer<float> renderStart (int preRoll, int numSamples)
{
    const auto& inputs = demoInputs();
    VornikGougeProcessor processor;
    return render::renderWhole (processor, inputs.files.sampleRate, firstSamples (inputs.bass, numSamples),
                                firstSamples (inputs.kick, numSamples), nullptr, preRoll);
}

/** When the export does not null, the pre-roll that would, over its first two
   seconds (two kicks). Silence leaves the processor as prepared, so only the
   pre-roll's place in the control interval counts: one interval of candidates
   covers every pre-roll. */
std::optional<int> findNullingPreRoll (const juce::AudioBuffer<float>& exported)
{
    const int span = juce::jmin (exported.getNumSamples(), (int)(2.0 * demoInputs().files.sampleRate));
    const auto exportedStart = firstSamples (exported, span);
    for (int preRoll = 0; preRoll < controlInterval; ++preRoll)
        if (compare (renderStart (preRoll, span), exportedStart).identical)
            return preRoll;

    return std::nullopt;
}

/** gouge-render itself on the session's input files, as a user would null-test
 * a bounce. */
juce::AudioBuffer<float> renderWithGougeRender (PluginFormat format, int preRoll)
{
    const auto& inputs = demoInputs();
    const auto output = outputRoot.getChildFile (formatName (format).toLowerCase() + "-render-pre-roll-" +
                                                 juce::String (preRoll) + ".wav");
    const auto result = runRenderer ({"--main", inputs.files.bass.getFullPathName(), "--sidechain",
                                      inputs.files.kick.getFullPathName(), "--out", output.getFullPathName(), "--float",
                                      "--force", "--quiet", "--pre-roll", juce::String (preRoll)});
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return readAudio (output);
}

class ArdourBounceTest : public ::testing::TestWithParam<PluginFormat>
{
protected:
    const ArdourBounce& bounce() const { return bounceIn (GetParam()); }

    void SetUp() override
    {
        ASSERT_TRUE (bounce().failure.isEmpty()) << bounce().failure << "\n\nArdour's log:\n" << bounce().log;
    }
};
} // namespace

TEST_P (ArdourBounceTest, ArdourWiresTheSidechainPinsToItsSidechainInput)
{
    juce::String wiring;
    for (const auto& pin : bounce().pins)
        wiring << "\n  pin " << pin.pin << " \"" << pin.name << "\" (" << (pin.sidechain ? "sidechain" : "main")
               << ") <- buffer " << pin.buffer;

    const auto lv2Hint = GetParam() == PluginFormat::lv2
                             ? juce::String ("\nArdour takes an LV2 input as a sidechain only when the port "
                                             "is marked "
                                             "lv2:isSideChain "
                                             "(cmake/juce-patches/lv2-port-names-and-sidechain.patch)")
                             : juce::String();

    ASSERT_EQ (bounce().pins.size(), 4u) << "Ardour's pin wiring:" << wiring;
    for (const auto& pin : bounce().pins)
    {
        const bool sidechainPin = pin.pin >= 2;
        EXPECT_EQ (pin.sidechain, sidechainPin) << "Ardour's pin wiring:" << wiring << lv2Hint;
        // The track's two channels are buffers 0 and 1, the sidechain input's
        // follow them.
        EXPECT_EQ (pin.buffer, pin.pin) << "Ardour's pin wiring:" << wiring << lv2Hint;
    }

    std::cout << "[ ardour ] " << formatName (GetParam()) << " in Ardour (" << bounce().backend
              << " backend), pin wiring:" << wiring << "\n[ ardour ] what Ardour can automate: "
              << (bounce().automatable.isEmpty() ? juce::String ("nothing")
                                                 : bounce().automatable.joinIntoString (", "))
              << std::endl;
}

TEST_P (ArdourBounceTest, ArdourCanAutomateEveryParameterInTheTablesOrder)
{
    // The VST3's parameters are Ardour's plug-in ports ("parameter N Name"), the
    // LV2's its patch properties ("property URI", the URI ending in the
    // parameter's ID); each of the ten is offered.
    const auto& offered = bounce().automatable;
    const auto list = offered.joinIntoString ("\n  ");
    int previousPort = -1;
    for (const auto& parameter : gouge::parameterTable)
    {
        int found = -1;
        for (int i = 0; i < offered.size() && found < 0; ++i)
        {
            const auto words = juce::StringArray::fromTokens (offered[i], " ", {});
            const bool matches =
                GetParam() == PluginFormat::vst3
                    ? words.size() >= 3 && words[0] == "parameter" && words.joinIntoString (" ", 2) == parameter.name
                    : words.size() == 2 && words[0] == "property" &&
                          (words[1].endsWith (juce::String ("#") + parameter.id) ||
                           words[1].endsWith (juce::String (":") + parameter.id) ||
                           words[1].endsWith (juce::String ("/") + parameter.id));
            if (matches)
                found = i;
        }
        ASSERT_GE (found, 0) << parameter.id << " is not among what Ardour can automate:\n  " << list;
        if (GetParam() == PluginFormat::vst3)
        {
            const int port = juce::StringArray::fromTokens (offered[found], " ", {})[1].getIntValue();
            EXPECT_GT (port, previousPort) << parameter.name << " out of the table's order:\n  " << list;
            previousPort = port;
        }
    }
}

TEST_P (ArdourBounceTest, BounceNullsAgainstTheRendererWithArdoursPreRoll)
{
    const auto exported = readAudio (bounce().activeExport);
    ASSERT_EQ (exported.getNumSamples(), demoInputs().files.length);
    ASSERT_EQ (exported.getNumChannels(), 2);
    ASSERT_GE (bounce().latencyPreRoll, 0) << "the script reported no latency figures";

    const int preRoll = bounce().exportPreRoll();
    const auto withPreRoll = compare (renderWithGougeRender (GetParam(), preRoll), exported);
    const auto withoutPreRoll = compare (renderWithGougeRender (GetParam(), 0), exported);
    const auto describeRun = [&]
    {
        return "Ardour's pre-roll " + juce::String (preRoll) + " (latency pre-roll " +
               juce::String (bounce().latencyPreRoll) + " minus the track's playback latency " +
               juce::String (bounce().playbackLatency) + ", cycles of " + juce::String (bounce().cycleSize) + ")";
    };

    if (! withPreRoll.identical)
    {
        const auto nulling = findNullingPreRoll (exported);
        FAIL() << "with " << describeRun() << " gouge-render differs from Ardour's export by " << withPreRoll.describe()
               << "; without a pre-roll by " << withoutPreRoll.describe() << "; "
               << (nulling.has_value() ? "it nulls with a pre-roll of " + juce::String (*nulling) + " (mod " +
                                             juce::String (controlInterval) + ")"
                                       : juce::String ("no pre-roll makes it null"));
    }

    std::cout << "[ ardour ] " << formatName (GetParam()) << " export against gouge-render --pre-roll " << preRoll
              << ": " << withPreRoll.describe() << "; without a pre-roll: " << withoutPreRoll.describe() << "\n"
              << "[ ardour ] " << describeRun() << std::endl;
    RecordProperty ("pre_roll", preRoll);
}

TEST_P (ArdourBounceTest, DeactivatedPlugInBouncesTheInput)
{
    const auto exported = readAudio (bounce().deactivatedExport);
    const auto difference = compare (exported, demoInputs().bass);
    EXPECT_TRUE (difference.identical) << "Ardour's export with the plug-in "
                                          "deactivated differs from the bass by "
                                       << difference.describe();

    // The plug-in did act while active, so the equality above is not a path that
    // skips it.
    EXPECT_FALSE (compare (readAudio (bounce().activeExport), demoInputs().bass).identical)
        << "the export with the plug-in active is the bass itself: the plug-in "
           "heard no sidechain";
}

INSTANTIATE_TEST_SUITE_P (Formats, ArdourBounceTest, ::testing::Values (PluginFormat::vst3, PluginFormat::lv2),
                          [] (const auto& info) { return formatName (info.param).toStdString(); });
} // namespace gouge::ardour_test
