#include "io/SoundFileReader.h"

#include "base/FilePaths.h"
#include "base/NumberText.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <regex>

#include <fcntl.h>
#include <sys/stat.h>
#if JUCE_WINDOWS
#include <io.h>
#include <share.h>
#else
#include <unistd.h>
#endif

namespace gouge::render
{
namespace
{
constexpr int framesPerRead = 8192;

/** The formats named when a file is none of them. */
constexpr const char* readableFormats = "WAV, RF64, W64, AIFF, CAF, FLAC, Ogg Vorbis, Opus or MP3";

struct FileIdentity
{
    bool ok = false;
    bool regular = false;
    bool folder = false;
    std::int64_t size = 0;
    std::int64_t modification = 0;
    juce::String kind; // what a file that is not regular is
};

FileIdentity identify (int fd)
{
    FileIdentity identity;
#if JUCE_WINDOWS
    struct _stat64 info
    {
    };
    if (_fstat64 (fd, &info) != 0)
        return identity;
    identity.modification = (std::int64_t)info.st_mtime * 1000000000;
#else
    struct stat info
    {
    };
    if (fstat (fd, &info) != 0)
        return identity;
#if JUCE_MAC
    identity.modification = (std::int64_t)info.st_mtimespec.tv_sec * 1000000000 + info.st_mtimespec.tv_nsec;
#else
    identity.modification = (std::int64_t)info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
#endif
#endif
    identity.ok = true;
    identity.size = (std::int64_t)info.st_size;
    identity.regular = (info.st_mode & S_IFMT) == S_IFREG;
    identity.folder = (info.st_mode & S_IFMT) == S_IFDIR;
#if JUCE_WINDOWS
    identity.kind = "a device";
#else
    identity.kind = S_ISFIFO (info.st_mode) ? "a FIFO or pipe" : S_ISSOCK (info.st_mode) ? "a socket" : "a device";
#endif
    return identity;
}

void seekToStart (int fd)
{
#if JUCE_WINDOWS
    _lseeki64 (fd, 0, SEEK_SET);
#else
    lseek (fd, 0, SEEK_SET);
#endif
}

/** Where the samples start in a WAV whose 'data' chunk gives its size as 0 (a recording that was
    never finished: the size is written last); -1 for any other file. */
std::int64_t streamedWavDataOffset (int fd)
{
    unsigned char header[65536];
#if JUCE_WINDOWS
    const auto got = _read (fd, header, sizeof (header));
    _lseeki64 (fd, 0, SEEK_SET);
#else
    const auto got = pread (fd, header, sizeof (header), 0);
#endif
    if (got < 12 || std::memcmp (header, "RIFF", 4) != 0 || std::memcmp (header + 8, "WAVE", 4) != 0)
        return -1;

    const auto littleEndian32 = [&header] (std::int64_t at)
    {
        return (std::uint32_t)header[at] | (std::uint32_t)header[at + 1] << 8 | (std::uint32_t)header[at + 2] << 16 |
               (std::uint32_t)header[at + 3] << 24;
    };

    for (std::int64_t at = 12; at + 8 <= got;)
    {
        const auto size = littleEndian32 (at + 4);
        if (std::memcmp (header + at, "data", 4) == 0)
            return size == 0 ? at + 8 : -1;
        at += 8 + (std::int64_t)size + (size & 1);
    }

    return -1;
}

/** What the header claimed, from libsndfile's log of a header whose sizes it had to correct
    ("data : 96000 (should be 32000)"), as a number of frames; -1 when nothing was corrected. The
    streamed marks 0 and 0xFFFFFFFF are no claim. */
juce::int64 claimedFrames (SNDFILE* sound, juce::int64 realFrames)
{
    char log[16384] = {};
    sf_command (sound, SFC_GET_LOG_INFO, log, sizeof (log));
    const std::string text (log);

    static const std::regex frameCount ("Frame count read from 'COMM' chunk \\((\\d+)\\)");
    if (std::smatch match; std::regex_search (text, match, frameCount))
        return std::stoll (match[1]);

    static const std::regex corrected ("(\\w+) *: *(\\d+) \\(should be (\\d+)\\)");
    juce::int64 claim = -1;
    for (auto it = std::sregex_iterator (text.begin(), text.end(), corrected); it != std::sregex_iterator(); ++it)
    {
        const auto chunk = (*it)[1].str();
        const auto said = std::stoll ((*it)[2]);
        const auto real = std::stoll ((*it)[3]);
        if (said == 0 || said == 0xffffffffll || real <= 0 || said <= real)
            continue;
        const auto frames = (juce::int64)std::llround ((double)realFrames * (double)said / (double)real);
        if (chunk == "data" || chunk == "SSND" || claim < 0)
            claim = frames;
    }

    return claim;
}

juce::String describeDuration (juce::int64 frames, double rate)
{
    return formatNumber ((double)frames / rate) + " s (" + juce::String (frames) + " samples)";
}
} // namespace

SoundFileReader::SoundFileReader (int descriptor, juce::String describedFile)
    : juce::AudioFormatReader (nullptr, "libsndfile")
    , fd (descriptor)
    , description (std::move (describedFile))
{
}

SoundFileReader::~SoundFileReader()
{
    if (sound != nullptr)
        sf_close (sound);
#if JUCE_WINDOWS
    _close (fd);
#else
    close (fd);
#endif
}

std::unique_ptr<SoundFileReader> SoundFileReader::open (const std::filesystem::path& file, const juce::String& role,
                                                        int maxChannels, juce::String& error)
{
    const auto name = role + " '" + describePath (file) + "'";

    // Without blocking: a FIFO with no writer would otherwise hold the run for ever.
#if JUCE_WINDOWS
    int fd = -1;
    _wsopen_s (&fd, file.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0);
#else
    const int fd = ::open (file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
    if (fd < 0)
    {
        const int reason = errno;
        std::error_code code;
        const auto type = std::filesystem::status (file, code).type();
        if (reason == ENOENT || reason == ENOTDIR)
            error = name + " does not exist";
        else if (type == std::filesystem::file_type::directory)
            error = name + " is a folder, not an audio file";
        else if (type == std::filesystem::file_type::socket) // sockets cannot be opened at all
            error = name + " is a socket, not a regular file; give the audio file itself";
        else
            error = name + " cannot be read: " + juce::String::fromUTF8 (std::strerror (reason));
        return nullptr;
    }

    std::unique_ptr<SoundFileReader> reader (new SoundFileReader (fd, name));
    const auto identity = identify (fd);
    if (! identity.ok)
        error = name + " cannot be read: " + juce::String::fromUTF8 (std::strerror (errno));
    else if (identity.folder)
        error = name + " is a folder, not an audio file";
    else if (! identity.regular)
        error = name + " is " + identity.kind + ", not a regular file; give the audio file itself";
    else if (identity.size == 0)
        error = name + " is empty";
    else
        error = reader->openSound (maxChannels);

    if (error.isNotEmpty())
        return nullptr;

    reader->openedSize = identity.size;
    reader->openedModification = identity.modification;
    return reader;
}

bool SoundFileReader::reopen()
{
    if (sound != nullptr)
        sf_close (std::exchange (sound, nullptr));
    seekToStart (fd);
    SF_INFO info{};
    sound = sf_open_fd (fd, SFM_READ, &info, SF_FALSE);
    position = 0;
    return sound != nullptr;
}

juce::String SoundFileReader::openSound (int maxChannels)
{
#if ! JUCE_WINDOWS
    fcntl (fd, F_SETFL, fcntl (fd, F_GETFL) & ~O_NONBLOCK);
#endif
    SF_INFO info{};
    sound = sf_open_fd (fd, SFM_READ, &info, SF_FALSE);
    if (sound == nullptr)
    {
        switch (sf_error (nullptr))
        {
            case SF_ERR_UNRECOGNISED_FORMAT:
                return description + " is not an audio file that can be read (" + readableFormats + ")";
            case SF_ERR_UNSUPPORTED_ENCODING:
                return description + " is in an encoding that cannot be read";
            default:
                return description + " is damaged: " + juce::String::fromUTF8 (sf_strerror (nullptr));
        }
    }

    if (info.frames == 0 && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV)
    {
        // A header written before its sizes were known: the samples run to the end of the file.
        if (rawDataOffset = streamedWavDataOffset (fd); rawDataOffset > 0)
        {
            SF_INFO raw{};
            raw.samplerate = info.samplerate;
            raw.channels = info.channels;
            raw.format = SF_FORMAT_RAW | (info.format & SF_FORMAT_SUBMASK) | SF_ENDIAN_LITTLE;
            sf_close (sound);
            seekToStart (fd); // libsndfile takes the position as where an embedded file starts
            sound = sf_open_fd (fd, SFM_READ, &raw, SF_FALSE);
            if (sound == nullptr)
                return description + " is damaged: " + juce::String::fromUTF8 (sf_strerror (nullptr));

            sf_count_t offset = rawDataOffset;
            sf_command (sound, SFC_SET_RAW_START_OFFSET, &offset, sizeof (offset));
            sf_seek (sound, 0, SEEK_SET);
            const auto bytesPerFrame = (std::int64_t)sf_current_byterate (sound) / juce::jmax (1, info.samplerate);
            const auto identity = identify (fd);
            info.frames = bytesPerFrame > 0 ? (identity.size - rawDataOffset) / bytesPerFrame : 0;
        }
    }

    sampleRate = (double)info.samplerate;
    numChannels = (unsigned int)juce::jmax (0, info.channels);
    lengthInSamples = info.frames;
    bitsPerSample = 32;
    usesFloatingPointData = true;

    if (lengthInSamples <= 0)
        return description + " holds no audio";
    if (info.channels < 1 || info.channels > maxChannels)
        return description + " has " + juce::String (info.channels) +
               " channels; only mono or stereo files can be used";
    if (! (sampleRate >= 1000.0 && sampleRate <= 1.0e6))
        return description + " has an unusable sample rate (" + juce::String (sampleRate) + " Hz)";

    interleaved.resize ((size_t)framesPerRead * numChannels);
    return findRealLength();
}

juce::int64 SoundFileReader::countReadableFrames()
{
    if (! reopen())
        return 0;

    juce::int64 frames = 0;
    for (sf_count_t got; (got = sf_readf_float (sound, interleaved.data(), framesPerRead)) > 0;)
        frames += got;
    return frames;
}

juce::String SoundFileReader::findRealLength()
{
    // The formats whose length the header gives directly are corrected by libsndfile to what the
    // file holds; their log tells what the header said.
    if (const auto claimed = claimedFrames (sound, lengthInSamples); claimed > lengthInSamples)
    {
        lengthWarning = description + " holds " + describeDuration (lengthInSamples, sampleRate) + ", less than the " +
                        describeDuration (claimed, sampleRate) + " its header claims; rendering what it holds";
        return {};
    }

    // Compressed formats: the last frame must be readable, else the file is counted to its real end.
    float lastFrame[8];
    if (numChannels <= 8 && sf_seek (sound, lengthInSamples - 1, SEEK_SET) == lengthInSamples - 1 &&
        sf_readf_float (sound, lastFrame, 1) == 1)
    {
        sf_seek (sound, 0, SEEK_SET);
        return {};
    }

    const auto claimed = lengthInSamples;
    lengthInSamples = countReadableFrames();
    if (lengthInSamples <= 0)
        return description + " holds no audio that can be read";
    if (! reopen())
        return description + " cannot be read again";

    lengthWarning = description + " holds " + describeDuration (lengthInSamples, sampleRate) + ", less than the " +
                    describeDuration (claimed, sampleRate) + " its header claims; rendering what it holds";
    return {};
}

bool SoundFileReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                   juce::int64 startSampleInFile, int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    if (startSampleInFile != position)
    {
        if (sf_seek (sound, startSampleInFile, SEEK_SET) != startSampleInFile)
            return false;
        position = startSampleInFile;
    }

    const int channels = (int)numChannels;
    for (int done = 0; done < numSamples;)
    {
        const int wanted = juce::jmin (framesPerRead, numSamples - done);
        const auto got = (int)sf_readf_float (sound, interleaved.data(), wanted);
        if (got != wanted)
            return false; // the file holds less than when it was opened

        for (int channel = 0; channel < numDestChannels; ++channel)
        {
            if (destChannels[channel] == nullptr)
                continue;
            auto* target = reinterpret_cast<float*> (destChannels[channel]) + startOffsetInDestBuffer + done;
            const auto* source = interleaved.data() + juce::jmin (channel, channels - 1);
            for (int frame = 0; frame < got; ++frame)
                target[frame] = source[frame * channels];
        }

        for (int index = 0; index < got * channels; ++index)
            if (! std::isfinite (interleaved[(size_t)index]))
            {
                if (nonFiniteCount++ == 0)
                    firstNonFiniteSample = position + index / channels;
            }

        position += got;
        done += got;
    }

    return true;
}

juce::String SoundFileReader::checkUnchanged() const
{
    const auto identity = identify (fd);
    if (! identity.ok || identity.size != openedSize || identity.modification != openedModification)
        return description + " changed during the render; nothing was written";
    return {};
}
} // namespace gouge::render
