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
#include <fstream>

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
std::string readBytes (const fs::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    return {std::istreambuf_iterator<char> (stream), {}};
}

void writeBytes (const fs::path& file, const std::string& bytes)
{
    std::ofstream (file, std::ios::binary | std::ios::trunc) << bytes;
}

/** a followed by b. */
juce::AudioBuffer<float> joined (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> result (a.getNumChannels(), a.getNumSamples() + b.getNumSamples());
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
    {
        result.copyFrom (channel, 0, a, channel, 0, a.getNumSamples());
        result.copyFrom (channel, a.getNumSamples(), b, channel, 0, b.getNumSamples());
    }
    return result;
}

std::vector<std::string> renderWords (const fs::path& main, const fs::path& sidechain, const fs::path& out)
{
    return {"--main", pathBytes (main), "--sidechain", pathBytes (sidechain),
            "--out",  pathBytes (out),  "--float",     "--quiet"};
}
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
TEST (RenderAudioFormats, ChainedOggIsReadThroughEveryStream)
{
    // Two Ogg files joined with cat: a player reads both streams, and so must the render, as main
    // file or as sidechain.
    struct Case
    {
        const char* name;
        int format;
        bool asSidechain;
    };
    const Case cases[] = {
        {"vorbis-main", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
        {"vorbis-sidechain", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
        {"opus-main", SF_FORMAT_OGG | SF_FORMAT_OPUS, false},
    };

    const auto folder = folderFor ("chained-ogg");
    for (const auto& [name, format, asSidechain] : cases)
    {
        const std::string prefix = name;
        const auto first = folder / (prefix + "-first.ogg");
        const auto second = folder / (prefix + "-second.ogg");
        ASSERT_TRUE (test::writeSoundFile (first, test::makeBass (2, length, rate), rate, format)) << name;
        ASSERT_TRUE (test::writeSoundFile (second, test::makeKicks (2, 2 * length, rate), rate, format)) << name;
        const auto chain = folder / (prefix + "-chain.ogg");
        writeBytes (chain, readBytes (first) + readBytes (second));

        // Each stream as its decoder gives it alone, one after the other.
        const auto decoded = joined (test::readSoundFile (first), test::readSoundFile (second));
        ASSERT_GE (decoded.getNumSamples(), 3 * length - 2000) << name;

        const auto other = folder / (prefix + "-other.wav");
        const auto otherSignal = asSidechain ? test::makeBass (2, decoded.getNumSamples(), rate)
                                             : test::makeKicks (1, decoded.getNumSamples(), rate);
        ASSERT_TRUE (test::writeSoundFile (other, otherSignal, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT)) << name;

        const auto out = folder / (prefix + "-out.wav");
        const auto run =
            test::runRendererWords (asSidechain ? renderWords (other, chain, out) : renderWords (chain, other, out));
        ASSERT_EQ (run.exitCode, 0) << name << ": " << run.output;
        EXPECT_TRUE (run.output.isEmpty()) << name << ": " << run.output;

        const auto rendered = test::readSoundFile (out);
        EXPECT_EQ (rendered.getNumSamples(), decoded.getNumSamples()) << name;
        if (rendered.getNumSamples() != decoded.getNumSamples())
            continue;
        const auto expected =
            asSidechain ? expectedRender (otherSignal, decoded) : expectedRender (decoded, otherSignal);
        EXPECT_EQ (largestDifference (rendered, expected, 2), 0.0f) << name;
    }

    // Streams of other rates cannot be read as one: refused, never cut.
    ASSERT_TRUE (test::writeSoundFile (folder / "at-44100.ogg", test::makeBass (2, length, 44100.0), 44100.0,
                                       SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    writeBytes (folder / "mixed-chain.ogg",
                readBytes (folder / "vorbis-main-first.ogg") + readBytes (folder / "at-44100.ogg"));
    const auto run = test::runRendererWords (
        renderWords (folder / "mixed-chain.ogg", folder / "vorbis-main-other.wav", folder / "mixed-out.wav"));
    EXPECT_EQ (run.exitCode, exitFailure) << run.output;
    EXPECT_TRUE (run.output.contains ("is Ogg streams joined end to end whose rates or channels differ (stream 2: "
                                      "44100 Hz, 2 channels; the first: 48000 Hz, 2 channels)"))
        << run.output;
    EXPECT_FALSE (fs::exists (folder / "mixed-out.wav"));
}

TEST (RenderAudioFormats, Mp3BehindPaddingOrAWrongTagSizeIsReadAsLibsndfileReadsIt)
{
    // libsndfile knows such a file by its name only (".mp3"), and then gives it to libmpg123.
    const auto folder = folderFor ("mp3-by-name");
    const auto main = test::makeBass (2, length, rate);
    ASSERT_TRUE (test::writeSoundFile (folder / "take.mp3", main, rate, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III));
    ASSERT_TRUE (test::writeSoundFile (folder / "kick.wav", test::makeKicks (1, length, rate), rate,
                                       SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const auto mp3 = readBytes (folder / "take.mp3");
    const auto decoded = test::readSoundFile (folder / "take.mp3");
    ASSERT_GT (decoded.getNumSamples(), 0);

    // An ID3v2 tag of one 16-byte frame whose size says 4 bytes: the tag seems to end inside the frame.
    const std::string frame = std::string ("TIT2\0\0\0\x06\0\0", 10) + "title.";
    const std::string shortTag = std::string ("ID3\x03\0\0\0\0\0\x04", 10) + frame;

    const std::pair<const char*, std::string> cases[] = {
        {"zero-padded.mp3", std::string (1000, '\0') + mp3},
        {"wrong-tag-size.mp3", shortTag + mp3},
        {"ZERO-PADDED.MP3", std::string (1000, '\0') + mp3},
    };
    for (const auto& [name, bytes] : cases)
    {
        writeBytes (folder / name, bytes);
        const auto out = folder / (std::string ("out-") + name + ".wav");
        const auto run = test::runRendererWords (renderWords (folder / name, folder / "kick.wav", out));
        EXPECT_EQ (run.exitCode, 0) << name << ": " << run.output; // libmpg123 may say what it skipped
        if (run.exitCode != 0)
            continue;

        const auto rendered = test::readSoundFile (out);
        ASSERT_EQ (rendered.getNumSamples(), decoded.getNumSamples()) << name;
        juce::AudioBuffer<float> kick (1, decoded.getNumSamples());
        kick.clear();
        kick.copyFrom (0, 0, test::makeKicks (1, length, rate), 0, 0, juce::jmin (length, decoded.getNumSamples()));
        EXPECT_EQ (largestDifference (rendered, expectedRender (decoded, kick), 2), 0.0f) << name;
    }

    // The same bytes under another name are no MP3 to libsndfile.
    writeBytes (folder / "zero-padded.wav", std::string (1000, '\0') + mp3);
    const auto run = test::runRendererWords (
        renderWords (folder / "zero-padded.wav", folder / "kick.wav", folder / "out-wav-named.wav"));
    EXPECT_EQ (run.exitCode, exitFailure) << run.output;
    EXPECT_TRUE (run.output.contains ("is not an audio file that can be read")) << run.output;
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
