#include "support/RenderTestSupport.h"

#include "base/FilePaths.h"
#include "io/SoundFileReader.h"
#include "support/ChildRun.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#if JUCE_LINUX || JUCE_MAC
#include <unistd.h> // geteuid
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

juce::String normaliseLineEnds (const juce::String& text) { return text.replace ("\r\n", "\n"); }

juce::File asFile (const std::filesystem::path& path)
{
    return juce::File (juce::String::fromUTF8 (pathBytes (path).c_str()));
}

std::filesystem::path asPath (const juce::File& file)
{
    return pathFromArgument (file.getFullPathName().toStdString());
}

std::vector<std::string> entriesIn (const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator (folder, error))
        names.push_back (pathBytes (entry.path().filename()));
    std::sort (names.begin(), names.end());
    return names;
}

juce::AudioBuffer<float> readSoundFile (const std::filesystem::path& file, double* sampleRate, int* format)
{
    juce::String error;
    const auto reader = SoundFileReader::open (file, "file", 8, error);
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> samples ((int)reader->numChannels, (int)reader->lengthInSamples);
    if (! reader->read (&samples, 0, samples.getNumSamples(), 0, true, true))
        return {};
    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;
    if (format != nullptr)
    {
        SF_INFO info{};
        if (auto* sound = sf_open (pathBytes (file).c_str(), SFM_READ, &info))
            sf_close (sound);
        *format = info.format;
    }
    return samples;
}

bool writeSoundFile (const std::filesystem::path& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                     int format)
{
    SF_INFO info{};
    info.samplerate = (int)sampleRate;
    info.channels = samples.getNumChannels();
    info.format = format;
    // libsndfile reads a name as UTF-8 on Windows, as bytes elsewhere: what pathBytes gives.
    auto* sound = sf_open (pathBytes (file).c_str(), SFM_WRITE, &info);
    if (sound == nullptr)
        return false;

    std::vector<float> interleaved ((size_t)(samples.getNumSamples() * samples.getNumChannels()));
    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
        for (int i = 0; i < samples.getNumSamples(); ++i)
            interleaved[(size_t)(i * samples.getNumChannels() + channel)] = samples.getSample (channel, i);
    const bool written =
        sf_writef_float (sound, interleaved.data(), samples.getNumSamples()) == samples.getNumSamples();
    return sf_close (sound) == 0 && written;
}
} // namespace gouge::render::test
