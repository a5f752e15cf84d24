// The audio formats gouge-render reads (every common WAV encoding, RF64, W64,
// AIFF, CAF, FLAC, Ogg, Opus, MP3) and writes (by the output's extension), read
// back through its own reader.
#include "base/FilePaths.h"
#include "cli/RenderOptions.h"
#include "engine/ParameterIds.h"
#include "engine/VornikGougeProcessor.h"
#include "run/OfflineRenderer.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>

namespace gouge::render
{
namespace
{
namespace fs = std::filesystem;
constexpr double rate = 48000.0;
constexpr int length = 24000;

/** What the renderer must give for main against sidechain: the processor's
 * output at default settings. */
juce::AudioBuffer<float> expectedRender (const juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& kick)
{
    VornikGougeProcessor processor;
    const auto stereo = [] (const juce::AudioBuffer<float>& source)
    {
        juce::AudioBuffer<float> result (2, source.getNumSamples());
        for (int channel = 0; channel < 2; ++channel)
            result.copyFrom (channel, 0, source, juce::jmin (channel, source.getNumChannels() - 1), 0,
                             source.getNumSamples());
        return result;
    };
    return renderWhole (processor, rate, stereo (main), stereo (kick));
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int numChannels)
{
    float largest = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}

fs::path folderFor (const char* name) { return test::asPath (test::freshOutputFolder (name)); }
} // namespace

TEST (RenderAudioFormats, ReadsEveryListedEncodingAsItsDecoderGivesIt)
{
    struct Case
    {
        const char* name;
        int format;
        bool lossy; // the decoded length may differ from what was written
    };
    const Case cases[] = {
        {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, false},
        {"16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false},
        {"24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, false},
        {"32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, false},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false},
        {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, false},
        {"ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, false},
        {"alaw.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, false},
        {"ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, true},
        {"ms.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, true},
        {"rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, false},
        {"take.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24, false},
        {"take.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, false},
        {"float.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, false},
        {"take.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, false},
        {"take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, false},
        {"take.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
        {"take.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, true},
        {"take.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, true},
    };

    const auto folder = folderFor ("read-formats");
    const auto kick = test::makeKicks (1, length, rate);
    ASSERT_TRUE (test::writeSoundFile (folder / "kick.wav", kick, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));

    for (const auto& [name, format, lossy] : cases)
    {
        const auto file = folder / name;
        ASSERT_TRUE (test::writeSoundFile (file, test::makeBass (2, length, rate), rate, format)) << name;

        const auto out = folder / (std::string ("out-") + name + ".wav");
        const auto run =
            test::runRendererWords ({"--main", pathBytes (file), "--sidechain", pathBytes (folder / "kick.wav"),
                                     "--out", pathBytes (out), "--float", "--quiet"});
        ASSERT_EQ (run.exitCode, 0) << name << ": " << run.output;
        EXPECT_TRUE (run.output.isEmpty()) << name << ": " << run.output;

        // The render is the processor's output on exactly what the reader decodes
        // from the file.
        const auto decoded = test::readSoundFile (file);
        if (! lossy)
        {
            EXPECT_EQ (decoded.getNumSamples(), length) << name;
        }
        juce::AudioBuffer<float> kickOfSameLength (1, decoded.getNumSamples());
        kickOfSameLength.clear();
        kickOfSameLength.copyFrom (0, 0, kick, 0, 0, juce::jmin (length, decoded.getNumSamples()));
        const auto rendered = test::readSoundFile (out);
        ASSERT_EQ (rendered.getNumSamples(), decoded.getNumSamples()) << name;
        EXPECT_EQ (largestDifference (rendered, expectedRender (decoded, kickOfSameLength), 2), 0.0f) << name;
    }
}

TEST (RenderAudioFormats, SixtyFourBitFloatInputKeepsItsValues)
{
    // Values a 24-bit file cannot hold: a double WAV gives the processor their
    // float values.
    const auto folder = folderFor ("double-input");
    const auto main = test::makeSignal (
        2, length, [] (int channel, int i) { return (float)(1.0e-4 * std::sin (i * 0.01 + channel) + 1.0e-9 * i); });
    const auto kick = test::makeKicks (1, length, rate);
    ASSERT_TRUE (test::writeSoundFile (folder / "main.wav", main, rate, SF_FORMAT_WAV | SF_FORMAT_DOUBLE));
    ASSERT_TRUE (test::writeSoundFile (folder / "kick.wav", kick, rate, SF_FORMAT_WAV | SF_FORMAT_DOUBLE));

    const auto run = test::runRendererWords ({"--main", pathBytes (folder / "main.wav"), "--sidechain",
                                              pathBytes (folder / "kick.wav"), "--out", pathBytes (folder / "out.wav"),
                                              "--float", "--quiet"});
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (largestDifference (test::readSoundFile (folder / "out.wav"), expectedRender (main, kick), 2), 0.0f);
}

TEST (RenderAudioFormats, TheOutputsExtensionChoosesItsFormat)
{
    struct Case
    {
        const char* name;
        bool floatSamples;
        int container; // what libsndfile reads the result as
        int encoding;
    };
    const Case cases[] = {
        {"out.wav", false, SF_FORMAT_WAV, SF_FORMAT_PCM_24},
        {"out-float.wav", true, SF_FORMAT_WAV, SF_FORMAT_FLOAT},
        {"out.flac", false, SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
        {"out.aif", false, SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
        {"OUT.AIFF", false, SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
        {"out-float.aiff", true, SF_FORMAT_AIFF, SF_FORMAT_FLOAT},
        {"out.w64", false, SF_FORMAT_W64, SF_FORMAT_PCM_24},
        {"out-float.w64", true, SF_FORMAT_W64, SF_FORMAT_FLOAT},
        {"out.caf", false, SF_FORMAT_CAF, SF_FORMAT_PCM_24},
        {"out-float.caf", true, SF_FORMAT_CAF, SF_FORMAT_FLOAT},
    };

    const auto folder = folderFor ("write-formats");
    const auto main = test::makeBass (2, length, rate);
    const auto kick = test::makeKicks (2, length, rate);
    ASSERT_TRUE (test::writeSoundFile (folder / "main.wav", main, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ASSERT_TRUE (test::writeSoundFile (folder / "kick.wav", kick, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const auto expected = expectedRender (main, kick);

    for (const auto& [name, floatSamples, container, encoding] : cases)
    {
        std::vector<std::string> words{
            "--main", pathBytes (folder / "main.wav"), "--sidechain", pathBytes (folder / "kick.wav"),
            "--out",  pathBytes (folder / name),       "--quiet"};
        if (floatSamples)
            words.push_back ("--float");
        const auto run = test::runRendererWords (words);
        ASSERT_EQ (run.exitCode, 0) << name << ": " << run.output;

        double outRate = 0.0;
        int format = 0;
        const auto written = test::readSoundFile (folder / name, &outRate, &format);
        EXPECT_EQ (format & SF_FORMAT_TYPEMASK, container) << name;
        EXPECT_EQ (format & SF_FORMAT_SUBMASK, encoding) << name;
        EXPECT_EQ (outRate, rate) << name;
        ASSERT_EQ (written.getNumSamples(), length) << name;
        EXPECT_LE (largestDifference (written, expected, 2), floatSamples ? 0.0f : 1.0f / (1 << 23)) << name;
    }
}

TEST (RenderAudioFormats, FormatsItCannotWriteAreRefusedBeforeAnythingIsRead)
{
    const std::pair<const char*, const char*> cases[] = {
        {"out.mp3", "has the extension '.mp3', which names no format "
                    "gouge-render writes: use one of .wav, .flac, "
                    ".aif, .aiff, .w64, .caf"},
        {"out", "has no extension, which names no format gouge-render writes"},
        {"out.flac --float", "--float: FLAC has no float samples"},
    };

    const auto folder = folderFor ("unwritable-formats");
    for (const auto& [out, message] : cases)
    {
        auto words = std::vector<std::string>{"--main", "missing.wav", "--sidechain", "missing.wav", "--out"};
        const auto outWords = juce::StringArray::fromTokens (out, " ", "");
        words.push_back (pathBytes (folder / outWords[0].toStdString()));
        for (int i = 1; i < outWords.size(); ++i)
            words.push_back (outWords[i].toStdString());

        const auto run = test::runRendererWords (words);
        EXPECT_EQ (run.exitCode, exitUsage) << out;
        EXPECT_TRUE (run.output.contains (message)) << out << ": " << run.output;
        EXPECT_TRUE (test::entriesIn (folder).empty()) << out;
    }
}
} // namespace gouge::render

namespace gouge::render
{
TEST (RenderAudioFormats, TwentyFourBitWavHoldsTheBitsJucesWriterGave)
{
    // Loud enough to clip at +12 dB, so that rounding and the limits at full
    // scale both show.
    const auto folder = folderFor ("wav-bits");
    const auto main = test::makeSignal (
        2, length, [] (int channel, int i) { return (float)(0.9 * std::sin (i * 0.013 + channel) + 1.0e-7 * i); });
    const auto kick = test::makeKicks (1, length, rate);
    ASSERT_TRUE (test::writeSoundFile (folder / "main.wav", main, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ASSERT_TRUE (test::writeSoundFile (folder / "kick.wav", kick, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const auto run = test::runRendererWords ({"--main", pathBytes (folder / "main.wav"), "--sidechain",
                                              pathBytes (folder / "kick.wav"), "--out", pathBytes (folder / "out.wav"),
                                              "--output", "12", "--quiet"});
    ASSERT_EQ (run.exitCode, 0) << run.output;

    VornikGougeProcessor processor;
    processor.parameters.getParameter (ParameterIds::outputTrim)
        ->setValueNotifyingHost (processor.parameters.getParameter (ParameterIds::outputTrim)->convertTo0to1 (12.0f));
    const auto stereo = [] (const juce::AudioBuffer<float>& mono)
    {
        juce::AudioBuffer<float> result (2, mono.getNumSamples());
        result.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
        result.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
        return result;
    };
    const auto expected = renderWhole (processor, rate, main, stereo (kick));
    ASSERT_GT (expected.getMagnitude (0, length), 1.0f) << "the case must clip";

    const auto viaJuce = test::asFile (folder / "juce.wav");
    test::writeWav (viaJuce, expected, rate, 24);
    const auto written = test::readAudio (test::asFile (folder / "out.wav"));
    const auto reference = test::readAudio (viaJuce);
    ASSERT_EQ (written.getNumSamples(), length);
    EXPECT_EQ (largestDifference (written, reference, 2), 0.0f);
}
} // namespace gouge::render
