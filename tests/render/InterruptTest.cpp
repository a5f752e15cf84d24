// Ctrl-C or a kill during a render leaves no output and no temporary file behind.
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#if JUCE_LINUX || JUCE_MAC
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace gouge::render
{
namespace
{
/** A silent WAV file, long enough that its render takes seconds. */
void writeSilence (const juce::File& file, double rate, juce::int64 numSamples)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 1, 16, {}, 0));
    juce::AudioBuffer<float> silence (1, 65536);
    silence.clear();
    for (juce::int64 done = 0; done < numSamples; done += silence.getNumSamples())
        writer->writeFromAudioSampleBuffer (silence, 0,
                                            (int)juce::jmin ((juce::int64)silence.getNumSamples(), numSamples - done));
}

pid_t startRenderer (const juce::StringArray& arguments)
{
    std::vector<std::string> words{GOUGE_RENDER_EXECUTABLE};
    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());

    const pid_t child = fork();
    if (child == 0)
    {
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back (word.data());
        argv.push_back (nullptr);
        execv (argv[0], argv.data());
        _exit (127);
    }
    return child;
}
} // namespace

TEST (RenderInterruption, SignalMidRenderLeavesNoFileBehind)
{
    constexpr double rate = 8000.0;
    for (const int signalNumber : {SIGINT, SIGTERM})
    {
        const auto folder = test::freshOutputFolder ("interrupted-" + juce::String (signalNumber));
        writeSilence (folder.getChildFile ("main.wav"), rate, (juce::int64) (rate * 3600.0));
        writeSilence (folder.getChildFile ("kick.wav"), rate, (juce::int64) (rate * 10.0));
        const auto inputs = test::fileNamesIn (folder);

        const auto child = startRenderer ({"--main", folder.getChildFile ("main.wav").getFullPathName(), "--sidechain",
                                           folder.getChildFile ("kick.wav").getFullPathName(), "--out",
                                           folder.getChildFile ("out.wav").getFullPathName(), "--stats",
                                           folder.getChildFile ("stats.csv").getFullPathName(), "--quiet"});
        ASSERT_GT (child, 0);

        // The temporary output appears once the render runs; then the signal arrives mid-render.
        while (test::fileNamesIn (folder).size() == inputs.size())
        {
            int status = 0;
            ASSERT_EQ (waitpid (child, &status, WNOHANG), 0) << "gouge-render ended before it started writing";
            juce::Thread::sleep (1);
        }
        kill (child, signalNumber);

        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status)) << "gouge-render did not end by itself";
        EXPECT_EQ (WEXITSTATUS (status), 128 + signalNumber);
        EXPECT_EQ (test::fileNamesIn (folder), inputs);
        folder.deleteRecursively(); // the long inputs are not worth keeping
    }
}
} // namespace gouge::render
#endif
