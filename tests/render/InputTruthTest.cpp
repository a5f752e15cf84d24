// The audio rendered is the audio the file holds: headers that lie or were never finished, files
// that change under the render, and names that are no regular file.
#include "base/NumberText.h"
#include "cli/RenderOptions.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>

#if JUCE_LINUX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace gouge::render
{
namespace
{
namespace fs = std::filesystem;
constexpr double rate = 48000.0;
constexpr int length = 48000;

fs::path folderFor (const char* name)
{
    return fs::path (test::freshOutputFolder (name).getFullPathName().toStdString());
}

std::string readBytes (const fs::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    return {std::istreambuf_iterator<char> (stream), {}};
}

void writeBytes (const fs::path& file, const std::string& bytes)
{
    std::ofstream (file, std::ios::binary | std::ios::trunc) << bytes;
}

/** bytes with the 32-bit little-endian value at offset replaced. */
std::string withSize (std::string bytes, size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t)i] = (char)((value >> (8 * i)) & 0xff);
    return bytes;
}

std::vector<std::string> renderArguments (const fs::path& main, const fs::path& kick, const fs::path& out)
{
    return {"--main", main.native(), "--sidechain", kick.native(), "--out", out.native(), "--quiet", "--float"};
}
} // namespace

TEST (RenderInputTruth, HeadersThatLieOrWereNeverFinished)
{
    const auto folder = folderFor ("lying-headers");
    ASSERT_TRUE (test::writeSoundFile (folder / "kick.wav", test::makeKicks (1, length, rate), rate,
                                       SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    for (const auto& [name, format, seconds] : {std::tuple{"whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
                                                {"whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1},
                                                {"whole.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1},
                                                {"whole.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1},
                                                {"whole.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1},
                                                {"gsm.aifc", SF_FORMAT_AIFF | SF_FORMAT_GSM610, 1},
                                                {"long.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 10}})
        ASSERT_TRUE (test::writeSoundFile (folder / name, test::makeBass (1, seconds * length, rate), rate, format));

    const auto wav = readBytes (folder / "whole.wav"); // 44-byte header: RIFF size at 4, data size at 40
    ASSERT_EQ (wav.substr (36, 4), "data");
    const auto flac = readBytes (folder / "whole.flac");
    const auto aiff = readBytes (folder / "whole.aiff");
    const auto caf = readBytes (folder / "whole.caf"); // 'data', a 64-bit big-endian size, a 4-byte edit count
    const auto cafData = caf.find ("data");
    ASSERT_NE (cafData, std::string::npos);
    const auto rf64 = readBytes (folder / "whole.rf64"); // 'ds64' at 12: RIFF size at 20, data size at 28
    ASSERT_EQ (rf64.substr (12, 4), "ds64");
    const auto ogg = readBytes (folder / "long.ogg");

    const auto withCafSize = [&caf, cafData] (std::int64_t size)
    {
        auto bytes = caf;
        for (int i = 0; i < 8; ++i)
            bytes[cafData + 4 + (size_t)i] = (char)(((std::uint64_t)size >> (56 - 8 * i)) & 0xff);
        return bytes;
    };
    const auto withRf64Size = [&rf64] (size_t offset, std::uint64_t value)
    {
        auto bytes = rf64;
        for (int i = 0; i < 8; ++i)
            bytes[offset + (size_t)i] = (char)((value >> (8 * i)) & 0xff);
        return bytes;
    };

    struct Case
    {
        const char* name;
        std::string bytes;
        int expectedLength; // what is rendered; -1: some of the file, less than its whole length
        std::int64_t claim; // the samples the warning says the header claims; -1: no warning; 0: some,
                            // more than it holds and at most what the whole file held
        int wholeLength = length;
    };
    const Case cases[] = {
        {"streamed-ffffffff.wav", withSize (withSize (wav, 4, 0xffffffff), 40, 0xffffffff), length, -1},
        {"streamed-zero.wav", withSize (withSize (wav, 4, 0), 40, 0), length, -1},
        {"third.wav", wav.substr (0, 44 + 2 * length / 3), length / 3, length},
        {"claims-fffffff0.wav", withSize (withSize (wav, 4, 0xfffffff0), 40, 0xfffffff0), length, 0xfffffff0 / 2},
        {"third.aiff", aiff.substr (0, aiff.size() / 3), -1, length},
        {"third.flac", flac.substr (0, flac.size() / 3), -1, length},
        // A CAF whose size was never written (-1, a recording in progress) or that was cut short reads
        // as the WAV files above do.
        {"streamed.caf", withCafSize (-1), length, -1},
        {"third.caf", caf.substr (0, cafData + 16 + 2 * length / 3), length / 3, length},
        // Only the data size is a claim of length: a wrong RIFF size is none, a data size in 'ds64'
        // larger than the file holds is.
        {"riff-size-wrong.rf64", withRf64Size (20, 1000000000), length, -1},
        {"ds64-claims-twice.rf64", withRf64Size (28, 4 * (std::uint64_t)length), length, 2 * length},
        // Block-coded samples whose header tells the truth: no warning, whatever the last block holds.
        {"gsm.aifc", readBytes (folder / "gsm.aifc"), length, -1},
        // An Ogg stream cut inside a page: it claims the samples of that page, no more.
        {"third.ogg", ogg.substr (0, ogg.size() / 3), -1, 0, 10 * length},
    };

    for (const auto& [name, bytes, expectedLength, claim, wholeLength] : cases)
    {
        writeBytes (folder / name, bytes);
        const auto out = folder / (std::string ("out-") + name + ".wav");
        const auto run = test::runRendererWords (renderArguments (folder / name, folder / "kick.wav", out));
        EXPECT_EQ (run.exitCode, 0) << name << ": " << run.output;
        if (run.exitCode != 0)
            continue;

        const auto rendered = test::readSoundFile (out);
        const auto held = rendered.getNumSamples();
        if (expectedLength > 0)
            EXPECT_EQ (held, expectedLength) << name;
        else
            EXPECT_TRUE (held > 0 && held < wholeLength) << name << ": " << held;

        if (claim < 0)
        {
            EXPECT_TRUE (run.output.isEmpty()) << name << ": " << run.output;
            continue;
        }
        EXPECT_TRUE (run.output.startsWith ("gouge-render: warning: main file '")) << name << ": " << run.output;
        EXPECT_TRUE (run.output.contains (name)) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << run.output;

        // Both figures: what is rendered, and what the header claims.
        const auto said = run.output.fromFirstOccurrenceOf ("' holds ", false, false);
        const auto heldSaid =
            said.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (" samples)", false, false);
        const auto claimSaid =
            said.fromFirstOccurrenceOf (", less than the ", false, false)
                .fromFirstOccurrenceOf ("(", false, false)
                .upToFirstOccurrenceOf (" samples) its header claims; rendering what it holds", false, false);
        EXPECT_EQ (heldSaid.getLargeIntValue(), held) << name << ": " << run.output;
        if (claim > 0)
            EXPECT_EQ (claimSaid.getLargeIntValue(), claim) << name << ": " << run.output;
        else
            EXPECT_TRUE (claimSaid.getLargeIntValue() > held && claimSaid.getLargeIntValue() <= wholeLength)
                << name << ": " << run.output;
        EXPECT_TRUE (said.startsWith (formatNumber (held / rate) + " s (")) << name << ": " << run.output;

        // The samples it holds are rendered: no silence stands in for the missing part.
        EXPECT_GT (rendered.getMagnitude (0, held - 100, 100), 0.01f) << name;
    }
}

TEST (RenderInputTruth, AFileThatShrinksDuringTheRenderIsAnError)
{
    const auto folder = folderFor ("shrinking");
    const int longLength = (int)(8000.0 * 1800.0);
    juce::AudioBuffer<float> silence (1, longLength);
    silence.clear();
    ASSERT_TRUE (test::writeSoundFile (folder / "main.wav", silence, 8000.0, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE (test::writeSoundFile (folder / "kick.wav", test::makeKicks (1, 8000, 8000.0), 8000.0,
                                       SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const auto before = test::entriesIn (folder);

    for (const std::string change : {"shrinks", "is rewritten", "is rewritten, its time put back",
                                     "is replaced under its name, its time put back"})
    {
        SCOPED_TRACE (change);
        struct stat original
        {
        };
        ASSERT_EQ (stat ((folder / "main.wav").c_str(), &original), 0);
        const timespec originalTimes[2]{original.st_atim, original.st_mtim};
        const auto renderer = test::startRendererCapturing ({"--main", (folder / "main.wav").native(), "--sidechain",
                                                             (folder / "kick.wav").native(), "--out",
                                                             (folder / "out.wav").native(), "--quiet"});
        ASSERT_GT (renderer.pid, 0);
        ASSERT_TRUE (test::waitUntilWritingInto (renderer.pid, folder)) << "gouge-render ended before it rendered";

        if (change == "shrinks")
            fs::resize_file (folder / "main.wav", fs::file_size (folder / "main.wav") / 2);
        else if (change.starts_with ("is rewritten"))
        {
            // Same size, other samples: only its times tell, and with the modification time put back
            // (touch -d) only the change time.
            {
                std::fstream stream (folder / "main.wav", std::ios::binary | std::ios::in | std::ios::out);
                stream.seekp (1000);
                stream.write ("\x7f\x7f", 2);
            }
            if (change.ends_with ("put back"))
                ASSERT_EQ (utimensat (AT_FDCWD, (folder / "main.wav").c_str(), originalTimes, 0), 0);
        }
        else
        {
            // Another file of the same size and times moved over the name: the renderer's own
            // descriptor still reads the old one, unchanged.
            fs::copy_file (folder / "main.wav", folder / "main.new");
            {
                std::fstream stream (folder / "main.new", std::ios::binary | std::ios::in | std::ios::out);
                stream.seekp (1000);
                stream.write ("\x7f\x7f", 2);
            }
            ASSERT_EQ (utimensat (AT_FDCWD, (folder / "main.new").c_str(), originalTimes, 0), 0);
            fs::rename (folder / "main.new", folder / "main.wav");
        }

        const auto result = test::finishRenderer (renderer);
        ASSERT_NE (result.exitCode, -1) << result.output;
        EXPECT_EQ (result.exitCode, exitFailure) << result.output;
        EXPECT_TRUE (result.output.contains ("changed during the render; nothing was written")) << result.output;
        EXPECT_EQ (test::entriesIn (folder), before);

        fs::remove (folder / "out.wav"); // left by a render that missed the change
        ASSERT_TRUE (test::writeSoundFile (folder / "main.wav", silence, 8000.0, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    }
    fs::remove_all (folder); // the long input is not worth keeping
}

TEST (RenderInputTruth, InputsThatAreNoRegularFileAreRefusedAtOnce)
{
    const auto folder = folderFor ("irregular-inputs");
    ASSERT_TRUE (test::writeSoundFile (folder / "kick.wav", test::makeKicks (1, 4800, rate), rate,
                                       SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_EQ (mkfifo ((folder / "fifo.wav").c_str(), 0644), 0); // nobody ever writes to it
    fs::create_symlink (folder / "fifo.wav", folder / "link-to-fifo.wav");
    fs::create_directory (folder / "folder.wav");
    const int listening = socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto socketPath = (folder / "socket.wav").native();
    std::strncpy (address.sun_path, socketPath.c_str(), sizeof (address.sun_path) - 1);
    const bool haveSocket = bind (listening, (const sockaddr*)&address, sizeof (address)) == 0;

    const std::pair<fs::path, const char*> cases[] = {
        {"/dev/zero", "main file '/dev/zero' is a device, not a regular file"},
        {"/dev/null", "main file '/dev/null' is a device, not a regular file"},
        {folder / "fifo.wav", "is a FIFO or pipe, not a regular file"},
        {folder / "link-to-fifo.wav", "is a FIFO or pipe, not a regular file"},
        {folder / "folder.wav", "is a folder, not an audio file"},
        {haveSocket ? folder / "socket.wav" : fs::path ("/dev/zero"),
         haveSocket ? "is a socket, not a regular file" : "is a device"},
    };

    const auto before = test::entriesIn (folder);
    for (const auto& [input, message] : cases)
    {
        const auto run = test::runRendererWords (renderArguments (input, folder / "kick.wav", folder / "out.wav"));
        EXPECT_EQ (run.exitCode, exitFailure) << input;
        EXPECT_TRUE (run.output.contains (message)) << input << ": " << run.output;
        EXPECT_EQ (test::entriesIn (folder), before) << input;

        const auto asSidechain =
            test::runRendererWords (renderArguments (folder / "kick.wav", input, folder / "out.wav"));
        EXPECT_EQ (asSidechain.exitCode, exitFailure) << input;
        EXPECT_TRUE (asSidechain.output.contains ("sidechain file '")) << input << ": " << asSidechain.output;
    }
    close (listening);
}

TEST (RenderInputTruth, NonFiniteMainSamplesAreReportedOnce)
{
    const auto folder = folderFor ("non-finite");
    auto main = test::makeBass (2, length, rate);
    main.setSample (1, 1000, std::numeric_limits<float>::quiet_NaN());
    main.setSample (0, 1000, std::numeric_limits<float>::infinity());
    main.setSample (0, 30000, -std::numeric_limits<float>::infinity());
    ASSERT_TRUE (test::writeSoundFile (folder / "main.wav", main, rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ASSERT_TRUE (test::writeSoundFile (folder / "kick.wav", test::makeKicks (1, length, rate), rate,
                                       SF_FORMAT_WAV | SF_FORMAT_FLOAT));

    const auto run =
        test::runRendererWords (renderArguments (folder / "main.wav", folder / "kick.wav", folder / "out.wav"));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, "gouge-render: warning: main file '" + juce::String ((folder / "main.wav").native()) +
                               "' holds 3 samples that are not numbers (NaN or infinite), the first at 0.020833 s "
                               "(sample 1000)\n");
}
} // namespace gouge::render
#endif
