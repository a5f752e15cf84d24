// gouge-render on long generated files: its peak memory and how its whole run compares with the
// rendering time it reports, for each length asked for (5 and 20 minutes unless told otherwise),
// and the same figures for another build of gouge-render when one is named (same run, same files).
//
//   gouge_render_bench [--minutes 5,20,180] [--baseline /path/to/other/gouge-render] [--keep FOLDER]
//
// The generated files go into a temporary folder that is removed at the end, or into FOLDER,
// kept there (for a profiler's run).
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <numbers>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr double rate = 48000.0;

/** A stereo 24-bit WAV of the given length, written in pieces: a 55 Hz bass, or a 60 Hz kick burst twice a second. */
void writeInput (const juce::File& file, double seconds, bool kick)
{
    file.deleteFile(); // an output stream would append to the last length's file
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 2, 24, {}, 0));
    juce::AudioBuffer<float> piece (2, 48000);
    const auto total = (juce::int64) (seconds * rate);

    for (juce::int64 start = 0; start < total; start += piece.getNumSamples())
    {
        const int numSamples = (int)juce::jmin ((juce::int64)piece.getNumSamples(), total - start);
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = (double)(start + i) / rate;
            const double inBeat = std::fmod (t, 0.5);
            const float value = kick ? (float)(inBeat < 0.12 ? 0.8 * std::exp (-inBeat / 0.04) *
                                                                   std::sin (2.0 * std::numbers::pi * 60.0 * inBeat)
                                                             : 0.0)
                                     : (float)(0.4 * std::sin (2.0 * std::numbers::pi * 55.0 * t));
            piece.setSample (0, i, value);
            piece.setSample (1, i, value);
        }
        writer->writeFromAudioSampleBuffer (piece, 0, numSamples);
    }
}

struct Run
{
    bool ok = false;
    double wholeSeconds = 0.0;
    double renderSeconds = 0.0; // as the summary line reports it
    double peakMegabytes = 0.0;
};

/** Runs the renderer, reading its summary line from standard error and its peak memory from the kernel. */
Run runRenderer (const juce::String& executable, const juce::File& folder)
{
    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        return {};

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const pid_t child = fork();
    if (child == 0)
    {
        dup2 (pipeEnds[1], STDERR_FILENO);
        close (pipeEnds[0]);
        const auto main = folder.getChildFile ("bass.wav").getFullPathName();
        const auto kick = folder.getChildFile ("kick.wav").getFullPathName();
        const auto out = folder.getChildFile ("out.wav").getFullPathName();
        execl (executable.toRawUTF8(), executable.toRawUTF8(), "--main", main.toRawUTF8(), "--sidechain",
               kick.toRawUTF8(), "--out", out.toRawUTF8(), "--force", (char*)nullptr);
        _exit (127);
    }

    close (pipeEnds[1]);
    juce::String errors;
    char text[4096];
    for (ssize_t got; (got = read (pipeEnds[0], text, sizeof (text))) > 0;)
        errors += juce::String::fromUTF8 (text, (int)got);
    close (pipeEnds[0]);

    int status = 0;
    rusage usage{};
    wait4 (child, &status, 0, &usage);

    Run run;
    run.wholeSeconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    run.peakMegabytes = (double)usage.ru_maxrss / 1024.0;
    // "gouge-render: rendered N s of audio in X s (...)", after any progress on the same line.
    const auto summary = errors.fromLastOccurrenceOf ("rendered ", false, false);
    run.renderSeconds = summary.fromFirstOccurrenceOf (" of audio in ", false, false).getDoubleValue();
    run.ok = WIFEXITED (status) && WEXITSTATUS (status) == 0 && run.renderSeconds > 0.0;
    if (! run.ok)
        std::cerr << executable << " failed: " << errors << "\n";
    return run;
}

void report (const juce::String& which, double minutes, const Run& run)
{
    std::printf ("%-9s %6.0f min  peak %8.1f MB  whole %7.2f s  render %7.2f s  whole/render %5.2f\n",
                 which.toRawUTF8(), minutes, run.peakMegabytes, run.wholeSeconds, run.renderSeconds,
                 run.wholeSeconds / run.renderSeconds);
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray minutesList{"5", "20"};
    juce::String baseline;
    juce::File keptFolder;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String name (argv[i]);
        if (name == "--minutes")
            minutesList = juce::StringArray::fromTokens (argv[i + 1], ",", {});
        else if (name == "--baseline")
            baseline = argv[i + 1];
        else if (name == "--keep")
            keptFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
    }

    const juce::TemporaryFile scratch ("gouge-render-bench");
    const auto folder = keptFolder != juce::File() ? keptFolder : scratch.getFile();
    folder.createDirectory();

    int failures = 0;
    for (const auto& text : minutesList)
    {
        const double minutes = text.getDoubleValue();
        writeInput (folder.getChildFile ("bass.wav"), minutes * 60.0, false);
        writeInput (folder.getChildFile ("kick.wav"), minutes * 60.0, true);

        const auto current = runRenderer (GOUGE_RENDER_EXECUTABLE, folder);
        report ("this", minutes, current);
        failures += current.ok ? 0 : 1;

        if (baseline.isNotEmpty())
        {
            const auto other = runRenderer (baseline, folder);
            report ("baseline", minutes, other);
            failures += other.ok ? 0 : 1;
            std::printf ("          this/baseline: peak memory %.3f, whole time %.3f\n",
                         current.peakMegabytes / other.peakMegabytes, current.wholeSeconds / other.wholeSeconds);
        }
        std::fflush (stdout);
    }

    if (keptFolder == juce::File())
        folder.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
