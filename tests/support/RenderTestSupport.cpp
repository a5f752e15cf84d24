#include "support/RenderTestSupport.h"

#include "support/ChildRun.h"

#include <cmath>
#include <numbers>

#if JUCE_LINUX || JUCE_MAC
#include <unistd.h>
#endif

namespace gouge::render::test
{
juce::File freshOutputFolder (const juce::String& name)
{
    const auto folder = juce::File (GOUGE_TEST_OUTPUT_DIR).getChildFile ("render").getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        file.createOutputStream().release(), sampleRate, (unsigned int)samples.getNumChannels(), bitsPerSample, {}, 0));
    jassert (writer != nullptr);
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

juce::AudioBuffer<float> readAudio (const juce::File& file, double* sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file.createInputStream()));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> samples ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;

    return samples;
}

juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, const std::function<float (int, int)>& sampleAt)
{
    juce::AudioBuffer<float> samples (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            samples.setSample (channel, i, sampleAt (channel, i));

    return samples;
}

juce::AudioBuffer<float> makeBass (int numChannels, int numSamples, double sampleRate)
{
    return makeSignal (numChannels, numSamples,
                       [sampleRate] (int channel, int i)
                       {
                           const double t = i / sampleRate;
                           const double pan = channel == 0 ? 1.0 : 0.8;
                           return (float)(pan * (0.3 * std::sin (2.0 * std::numbers::pi * 55.0 * t) +
                                                 0.15 * std::sin (2.0 * std::numbers::pi * 110.0 * t + 0.3) +
                                                 0.05 * std::sin (2.0 * std::numbers::pi * 880.0 * t)));
                       });
}

juce::AudioBuffer<float> makeKicks (int numChannels, int numSamples, double sampleRate)
{
    return makeSignal (numChannels, numSamples,
                       [sampleRate] (int, int i)
                       {
                           const double t = std::fmod (i / sampleRate, 0.5);
                           const double phase =
                               2.0 * std::numbers::pi * (50.0 * t + 100.0 * 0.03 * (1.0 - std::exp (-t / 0.03)));
                           return (float)(0.8 * std::exp (-t / 0.1) * std::sin (phase));
                       });
}

bool canTestPermissions()
{
#if JUCE_LINUX
    return geteuid() != 0 || juce::File ("/usr/bin/setpriv").existsAsFile();
#elif JUCE_MAC
    return geteuid() != 0;
#else
    return false;
#endif
}

RunResult runRenderer (const juce::StringArray& arguments, Capture capture, bool asNobody)
{
    juce::StringArray command;
#if JUCE_LINUX
    if (asNobody && geteuid() == 0)
        // Without the display: the unprivileged user holds no X authority, and these runs draw nothing.
        command.addArray (
            {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/env", "-u", "DISPLAY"});
#else
    juce::ignoreUnused (asNobody);
#endif
    command.add (GOUGE_RENDER_EXECUTABLE);
    command.addArray (arguments);

    const auto run =
        gouge::test::runChild (command,
                               capture == Capture::standardOutput ? gouge::test::ChildOutput::standardOutput
                                                                  : gouge::test::ChildOutput::standardError,
                               120);

    RunResult result;
    result.output = run.output;
    if (run.started && ! run.timedOut && run.signal == 0)
        result.exitCode = run.exitCode;
    else // no exit status a test could take for the renderer's own answer
        result.output << "\n[gouge-render " << run.describeEnd() << "]";
    return result;
}

juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}
} // namespace gouge::render::test
