// The renderer's output is the plug-in's processor's output: the same samples,
// processed block by block through VornikGougeProcessor here, give the same
// result.
#include "cli/RenderOptions.h"
#include "engine/ParameterIds.h"
#include "engine/VornikGougeProcessor.h"
#include "io/AudioInput.h"
#include "run/OfflineRenderer.h"
#include "support/ProcessorParameters.h"
#include "support/RenderTestSupport.h"
#include "support/SameSamples.h"

#include <gtest/gtest.h>

namespace gouge::render
{
namespace
{
// Rate of the audio in these tests unless a test names another one.
constexpr double rate = 48000.0;

using gouge::test::expectSameSamples;
using gouge::test::setParameter;

/** A host's loop, written out here apart from the renderer: stereo main and
 * sidechain buses, blocks of blockSize. */
juce::AudioBuffer<float> processLikeAHost (const juce::AudioBuffer<float>& mainStereo,
                                           const juce::AudioBuffer<float>& sidechainStereo, int blockSize, float amount,
                                           float releaseMs)
{
    // Both inputs need two channels, and the sidechain must be at least as long as the main input:
    // the loop counts the main's samples and reads the same range from both.
    VornikGougeProcessor processor;
    setParameter (processor, ParameterIds::amount, amount);
    setParameter (processor, ParameterIds::release, releaseMs);
    // Turns the sidechain bus on. The layout has to be settled before prepareToPlay, and the
    // four-channel blocks below depend on it.
    processor.enableAllBuses();
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> output (2, mainStereo.getNumSamples());
    juce::MidiBuffer midi;
    for (int start = 0; start < mainStereo.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter than the size announced to prepareToPlay: 57600 samples in
        // blocks of 512 are 112 full blocks and one of 256.
        const int length = juce::jmin (blockSize, mainStereo.getNumSamples() - start);
        // Channels 0 and 1 carry the main input, 2 and 3 the sidechain. The new buffer is not
        // cleared, as the copies below fill all of it.
        juce::AudioBuffer<float> block (4, length);
        for (int channel = 0; channel < 2; ++channel)
        {
            block.copyFrom (channel, 0, mainStereo, channel, start, length);
            block.copyFrom (2 + channel, 0, sidechainStereo, channel, start, length);
        }

        processor.processBlock (block, midi);
        // processBlock works in place, so the result is read from the main channels of the same
        // block; the sidechain pair is dropped.
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    return output;
}
} // namespace

TEST (RenderOutput, EqualsTheProcessorRunBlockByBlock)
{
    const int length = (int)(rate * 1.5);
    const auto main = test::makeBass (2, length, rate);
    const auto sidechain = test::makeKicks (2, length, rate);

    // The settings must equal those passed to processLikeAHost below, amount 80 and release 60, or
    // the exact comparison means nothing.
    VornikGougeProcessor processor;
    setParameter (processor, ParameterIds::amount, 80.0f);
    setParameter (processor, ParameterIds::release, 60.0f);
    const auto rendered = renderWhole (processor, rate, main, sidechain);

    // Another block size: the plug-in's result must not depend on how a host
    // slices the audio.
    expectSameSamples (rendered, processLikeAHost (main, sidechain, 300, 80.0f, 60.0f), 2, 0.0f, "render");
}

TEST (RenderOutput, FilesOfEveryChannelLayoutComeOutAsTheProcessorMadeThem)
{
    struct Case
    {
        int mainChannels;
        int sidechainChannels;
        // True writes float samples, which must match exactly; false leaves the renderer's
        // default, which is compared to within one 24-bit step.
        bool floatOutput;
    };
    // The float cases cover the four pairings of mono and stereo. The 24-bit output is tried with
    // stereo files alone.
    const Case cases[] = {{2, 2, true}, {1, 1, true}, {1, 2, true}, {2, 1, true}, {2, 2, false}};
    const auto folder = test::freshOutputFolder ("layouts");
    const int length = (int)(rate * 0.8);

    for (const auto& [mainChannels, sidechainChannels, floatOutput] : cases)
    {
        // Gives names such as "1-2-float", so the cases do not write over each other's files.
        const auto name =
            juce::String (mainChannels) + "-" + juce::String (sidechainChannels) + (floatOutput ? "-float" : "-24");
        const auto mainFile = folder.getChildFile ("main-" + name + ".wav");
        const auto sidechainFile = folder.getChildFile ("sidechain-" + name + ".wav");
        const auto outFile = folder.getChildFile ("out-" + name + ".wav");
        const auto main = test::makeBass (mainChannels, length, rate);
        const auto sidechain = test::makeKicks (sidechainChannels, length, rate);
        test::writeWav (mainFile, main, rate);
        test::writeWav (sidechainFile, sidechain, rate);

        juce::StringArray arguments{"--main",      mainFile.getFullPathName(),
                                    "--sidechain", sidechainFile.getFullPathName(),
                                    "--out",       outFile.getFullPathName(),
                                    "--amount",    "80",
                                    "--release",   "60",
                                    "--quiet"};
        if (floatOutput)
            arguments.add ("--float");

        const auto run = test::runRenderer (arguments);
        ASSERT_EQ (run.exitCode, 0) << name << ": " << run.output;
        // With --quiet a successful render writes nothing at all.
        EXPECT_TRUE (run.output.isEmpty()) << run.output;

        double outRate = 0.0;
        const auto written = test::readAudio (outFile, &outRate);
        EXPECT_EQ (outRate, rate);

        // A mono file is both channels of the stereo processor; its output is the
        // first channel.
        const auto expected = processLikeAHost (toStereo (main), toStereo (sidechain), 512, 80.0f, 60.0f);
        // 1 / 2^23, about 1.2e-7, is one step of a 24-bit sample and covers the rounding on
        // writing. Float output has no such step, so no difference is allowed.
        const float tolerance = floatOutput ? 0.0f : 1.0f / (1 << 23);
        // The number of channels compared follows the main file: a mono main with a stereo
        // sidechain is compared on one channel.
        expectSameSamples (written, expected, mainChannels, tolerance, name);
    }
}

/** samples cut or padded with silence to numSamples. */
juce::AudioBuffer<float> withLength (const juce::AudioBuffer<float>& samples, int numSamples)
{
    juce::AudioBuffer<float> result (samples.getNumChannels(), numSamples);
    // A new AudioBuffer holds undefined samples. Clearing it first makes the part after a short
    // input silent.
    result.clear();
    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
        result.copyFrom (channel, 0, samples, channel, 0, juce::jmin (numSamples, samples.getNumSamples()));
    return result;
}

TEST (RenderOutput, StreamedFilesOfOddLengthsEqualTheProcessorOnTheWholeBuffer)
{
    // Lengths that are no multiple of a block, of the control interval or of the
    // read-ahead, with the sidechain ending first and ending last; the expected
    // result is one processBlock call.
    const std::pair<int, int> lengths[] = {{250'001, 180'007}, {200'003, 260'009}};
    const auto folder = test::freshOutputFolder ("streamed");

    // In the first pair the sidechain stops 69,994 samples before the main file does; in the
    // second it runs on for 60,006 samples after it.
    for (const auto& [mainLength, sidechainLength] : lengths)
    {
        const auto name = juce::String (mainLength) + "-" + juce::String (sidechainLength);
        const auto main = test::makeBass (2, mainLength, rate);
        const auto sidechain = test::makeKicks (1, sidechainLength, rate);
        test::writeWav (folder.getChildFile ("main-" + name + ".wav"), main, rate);
        test::writeWav (folder.getChildFile ("kick-" + name + ".wav"), sidechain, rate);

        const auto run =
            test::runRenderer ({"--main", folder.getChildFile ("main-" + name + ".wav").getFullPathName(),
                                "--sidechain", folder.getChildFile ("kick-" + name + ".wav").getFullPathName(), "--out",
                                folder.getChildFile ("out-" + name + ".wav").getFullPathName(), "--amount", "80",
                                "--release", "60", "--float", "--quiet"});
        ASSERT_EQ (run.exitCode, 0) << name << ": " << run.output;

        // Passing mainLength as the block size makes the host loop run once. withLength states the
        // rule under test: a sidechain that ends early counts as silence from there on, and what
        // lies beyond the main file's end is ignored.
        const auto expected =
            processLikeAHost (main, toStereo (withLength (sidechain, mainLength)), mainLength, 80.0f, 60.0f);
        expectSameSamples (test::readAudio (folder.getChildFile ("out-" + name + ".wav")), expected, 2, 0.0f, name);
    }
}

/** samples preceded by preRoll samples of silence. */
juce::AudioBuffer<float> afterSilence (const juce::AudioBuffer<float>& samples, int preRoll)
{
    juce::AudioBuffer<float> padded (samples.getNumChannels(), preRoll + samples.getNumSamples());
    // The silence at the front comes from this call; the copy below fills just the part from
    // preRoll onwards.
    padded.clear();
    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
        padded.copyFrom (channel, preRoll, samples, channel, 0, samples.getNumSamples());
    return padded;
}

// Drops the first numSamples samples, which undoes the lengthening done by afterSilence: with the
// same count, the result is as long as the original. numSamples must not exceed the buffer's
// length.
juce::AudioBuffer<float> withoutFirst (const juce::AudioBuffer<float>& samples, int numSamples)
{
    juce::AudioBuffer<float> rest (samples.getNumChannels(), samples.getNumSamples() - numSamples);
    for (int channel = 0; channel < samples.getNumChannels(); ++channel)
        rest.copyFrom (channel, 0, samples, channel, numSamples, rest.getNumSamples());
    return rest;
}

TEST (RenderOutput, PreRollEqualsTheProcessorFedThatMuchSilenceFirst)
{
    const auto folder = test::freshOutputFolder ("pre-roll");
    const int length = (int)(rate * 1.2);
    const auto main = test::makeBass (2, length, rate);
    const auto sidechain = test::makeKicks (2, length, rate);
    test::writeWav (folder.getChildFile ("main.wav"), main, rate);
    test::writeWav (folder.getChildFile ("kick.wav"), sidechain, rate);

    const auto renderWithPreRoll = [&] (int preRoll)
    {
        // The pre-roll is part of the file name because out-0.wav and out-37.wav are read again at
        // the end of the test.
        const auto out = folder.getChildFile ("out-" + juce::String (preRoll) + ".wav");
        const auto run = test::runRenderer ({"--main", folder.getChildFile ("main.wav").getFullPathName(),
                                             "--sidechain", folder.getChildFile ("kick.wav").getFullPathName(), "--out",
                                             out.getFullPathName(), "--float", "--quiet", "--amount", "80", "--release",
                                             "60", "--pre-roll", juce::String (preRoll)});
        // EXPECT and not ASSERT, as ASSERT returns without a value and does not compile in a
        // lambda that returns a buffer.
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return test::readAudio (out);
    };

    // 37 moves the control tick against the files; 700 also ends inside a
    // renderer block.
    for (const int preRoll : {0, 37, 700})
    {
        // For a pre-roll of 37 the processor sees 57637 samples, and the first 37 results are
        // thrown away. The remaining 57600 must be what the renderer wrote, so the silence shapes
        // the processor's state but never reaches the file.
        const auto expected = withoutFirst (
            processLikeAHost (afterSilence (main, preRoll), afterSilence (sidechain, preRoll), 300, 80.0f, 60.0f),
            preRoll);
        expectSameSamples (renderWithPreRoll (preRoll), expected, 2, 0.0f, "pre-roll " + juce::String (preRoll));
    }

    // The tick's phase shows in the output: a pre-roll that is no whole number of
    // control intervals does not give the render without one.
    const auto withoutPreRoll = test::readAudio (folder.getChildFile ("out-0.wav"));
    // Written by the loop above, so 0 and 37 have to stay in its list.
    const auto shifted = test::readAudio (folder.getChildFile ("out-37.wav"));
    float largestDifference = 0.0f;
    for (int i = 0; i < length; ++i)
        largestDifference =
            juce::jmax (largestDifference, std::abs (withoutPreRoll.getSample (0, i) - shifted.getSample (0, i)));
    // Any difference will do. If the two files were identical, the pre-roll would have had no
    // effect and the comparisons above could not show that it is honoured.
    EXPECT_GT (largestDifference, 0.0f);
}

TEST (RenderOutput, PreRollUpToAMinuteAtTheMainFilesRate)
{
    // The main file at 8 kHz, the sidechain at 48 kHz: the minute is counted at
    // the main rate.
    const auto folder = test::freshOutputFolder ("pre-roll-limit");
    // A minute is 60 * 8000 = 480000 samples at this rate, but 2880000 at the sidechain's.
    // Counting at the wrong rate would let 480001 through.
    const double mainRate = 8000.0;
    test::writeWav (folder.getChildFile ("main.wav"), test::makeBass (2, 800, mainRate), mainRate);
    test::writeWav (folder.getChildFile ("kick.wav"), test::makeKicks (2, 4800, rate), rate);
    const auto run = [&] (const char* preRoll)
    {
        return test::runRenderer ({"--main", folder.getChildFile ("main.wav").getFullPathName(), "--sidechain",
                                   folder.getChildFile ("kick.wav").getFullPathName(), "--out",
                                   folder.getChildFile ("out.wav").getFullPathName(), "--float", "--quiet", "--force",
                                   "--pre-roll", preRoll});
    };

    const auto longest = run ("480000");
    EXPECT_EQ (longest.exitCode, exitSuccess) << longest.output;
    // The output is as long as the main file, 800 samples, however long the pre-roll before it
    // was.
    EXPECT_EQ (test::readAudio (folder.getChildFile ("out.wav")).getNumSamples(), 800);

    // One sample over the limit. It is an error of usage, although it can be found only once the
    // main file's rate is known.
    const auto tooLong = run ("480001");
    EXPECT_EQ (tooLong.exitCode, exitUsage);
    // Line ends are made the same first, so that the full text can be compared on platforms that
    // write them differently.
    EXPECT_EQ (test::normaliseLineEnds (tooLong.output),
               "gouge-render: --pre-roll 480001 is more than a minute at the main "
               "file's rate (at "
               "most 480000 samples at 8000 Hz)\n");
}

TEST (RenderOutput, SidechainAtAnotherRateIsResampledToTheMainRate)
{
    const auto folder = test::freshOutputFolder ("resampled");
    const int length = (int)(rate * 1.2);
    const double sidechainRate = 44100.0;
    const auto main = test::makeBass (2, length, rate);
    // The same 1.2 seconds as the main file, which is 52920 samples at 44.1 kHz against 57600 at
    // 48 kHz.
    const auto sidechainAtItsRate = test::makeKicks (2, (int)(sidechainRate * 1.2), sidechainRate);

    test::writeWav (folder.getChildFile ("main.wav"), main, rate);
    test::writeWav (folder.getChildFile ("kick-44k.wav"), sidechainAtItsRate, sidechainRate);

    // No --amount or --release is given, so the renderer uses its defaults. The 60 and 150 passed
    // to processLikeAHost below have to match them, and a change of default must be made there
    // too.
    const auto run = test::runRenderer ({"--main", folder.getChildFile ("main.wav").getFullPathName(), "--sidechain",
                                         folder.getChildFile ("kick-44k.wav").getFullPathName(), "--out",
                                         folder.getChildFile ("out.wav").getFullPathName(), "--float", "--quiet"});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto written = test::readAudio (folder.getChildFile ("out.wav"));

    // The same kicks made at the main rate give the same cuts, to within the
    // resampler's accuracy.
    const auto sameKicksAtMainRate = test::makeKicks (2, length, rate);
    const auto expected = processLikeAHost (main, sameKicksAtMainRate, 512, 60.0f, 150.0f);
    expectSameSamples (written, expected, 2, 0.01f, "resampled sidechain");

    // And the file is not simply the main input: the kicks were heard.
    juce::AudioBuffer<float> silence (2, length);
    silence.clear();
    // Compared with a run on a silent sidechain and not with the main input itself: the settings
    // are the same, so the kicks are the one thing that differs.
    const auto unprocessed = processLikeAHost (main, silence, 512, 60.0f, 150.0f);
    float largestDifference = 0.0f;
    for (int i = 0; i < length; ++i)
        largestDifference =
            juce::jmax (largestDifference, std::abs (written.getSample (0, i) - unprocessed.getSample (0, i)));
    // The limit is five times the 0.01 tolerance allowed above, so the resampler's inaccuracy
    // cannot be taken for a cut.
    EXPECT_GT (largestDifference, 0.05f) << "the resampled sidechain made no cut";
}
} // namespace gouge::render

namespace gouge::render
{
TEST (RenderOutput, ReadsFlacAndAiffWhateverTheirNames)
{
    const auto folder = test::freshOutputFolder ("formats");
    const int length = (int)(rate * 0.6);
    const auto writeWith =
        [] (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& samples)
    {
        // release() gives up the stream, since the writer takes it over and deletes it. Samples
        // are written with 24 bits, so what is later read back differs slightly from the generated
        // buffer.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            file.createOutputStream().release(), rate, (unsigned int)samples.getNumChannels(), 24, {}, 0));
        // ASSERT leaves just this lambda. The test itself goes on and would then fail at the
        // render.
        ASSERT_NE (writer, nullptr) << format.getFormatName();
        // The file is complete when the writer is destroyed at the end of the lambda, so it can be
        // read as soon as writeWith returns.
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    };

    juce::FlacAudioFormat flac;
    juce::AiffAudioFormat aiff;
    writeWith (flac, folder.getChildFile ("bass.flac"), test::makeBass (2, length, rate));
    // ".take3" says nothing about the format, so the renderer has to recognise AIFF from the
    // file's content.
    writeWith (aiff, folder.getChildFile ("kick-aiff.take3"), test::makeKicks (1, length, rate));

    // Amount and release are spelled out and match the 60 and 150 used for the expected result.
    const auto run = test::runRenderer ({"--main", folder.getChildFile ("bass.flac").getFullPathName(), "--sidechain",
                                         folder.getChildFile ("kick-aiff.take3").getFullPathName(), "--out",
                                         folder.getChildFile ("out.wav").getFullPathName(), "--float", "--quiet",
                                         "--amount", "60", "--release", "150"});
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The decoded 24-bit samples are what the processor was given.
    const auto expected =
        processLikeAHost (test::readAudio (folder.getChildFile ("bass.flac")),
                          toStereo (test::readAudio (folder.getChildFile ("kick-aiff.take3"))), 512, 60.0f, 150.0f);
    // No tolerance: both sides start from the same decoded samples, and the output is float.
    expectSameSamples (test::readAudio (folder.getChildFile ("out.wav")), expected, 2, 0.0f, "flac against aiff");
}
} // namespace gouge::render

namespace gouge::render
{
TEST (RenderProgress, LongRendersReportTheirSpeedUnlessQuiet)
{
    const auto folder = test::freshOutputFolder ("progress");
    const auto makeFiles = [&] (const juce::String& name, double seconds)
    {
        const int length = (int)(rate * seconds);
        test::writeWav (folder.getChildFile (name + "-main.wav"), test::makeBass (1, length, rate), rate);
        test::writeWav (folder.getChildFile (name + "-kick.wav"), test::makeKicks (1, length, rate), rate);
    };
    // Renders the files that makeFiles wrote under the same name, which must therefore exist
    // already. --force is needed because "long" is rendered twice to one output file.
    const auto render = [&] (const juce::String& name, bool quiet)
    {
        juce::StringArray arguments{"--main",      folder.getChildFile (name + "-main.wav").getFullPathName(),
                                    "--sidechain", folder.getChildFile (name + "-kick.wav").getFullPathName(),
                                    "--out",       folder.getChildFile (name + "-out.wav").getFullPathName(),
                                    "--force"};
        if (quiet)
            arguments.add ("--quiet");
        return test::runRenderer (arguments);
    };
    makeFiles ("long", 6.0);
    makeFiles ("short", 1.0);

    const auto longRun = render ("long", false);
    EXPECT_EQ (longRun.exitCode, 0);
    // The time taken and the speed vary from run to run, so just the fixed text at the start and
    // the end is compared.
    EXPECT_TRUE (longRun.output.startsWith ("gouge-render: rendered 6.0 s of audio in ")) << longRun.output;
    // trimEnd removes the line end, which would otherwise hide the closing words from endsWith.
    EXPECT_TRUE (longRun.output.trimEnd().endsWith ("x real time)")) << longRun.output;

    // The same six seconds that were reported above, so the silence here comes from --quiet and
    // not from the length.
    EXPECT_TRUE (render ("long", true).output.isEmpty());
    // One second of audio is not reported even without --quiet. The test fixes these two lengths
    // and not the point where reporting starts.
    EXPECT_TRUE (render ("short", false).output.isEmpty());
}
} // namespace gouge::render
