#include "io/SoundFileReader.h"

#include "base/FilePaths.h"
#include "base/NumberText.h"
#include "io/SoundFileLayout.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace gouge::render
{
namespace
{
constexpr int framesPerRead = 8192;

/** The formats named when a file is none of them. */
constexpr const char* readableFormats = "WAV, RF64, W64, AIFF, CAF, FLAC, Ogg Vorbis, Opus or MP3";

/** libsndfile's mark for a length it does not know (a cut Ogg stream). */
constexpr sf_count_t unknownLength = std::numeric_limits<sf_count_t>::max();

juce::String describeDuration (juce::int64 frames, double rate)
{
    return formatNumber ((double)frames / rate) + " s (" + juce::String (frames) + " samples)";
}

struct WholeFile final : ByteSource
{
    explicit WholeFile (int descriptor)
        : fd (descriptor)
    {
    }

    std::int64_t read (void* buffer, std::int64_t count, std::int64_t offset) const override
    {
        return readAt (fd, buffer, count, offset);
    }

    int fd;
};

/** libsndfile takes a format from the name only when the bytes tell none, and only from ".mp3"
    for a file with a header of its own (the others name headerless raw samples). */
bool isNamedMp3 (const std::filesystem::path& file)
{
    return juce::String (pathBytes (file.extension())).equalsIgnoreCase (".mp3");
}
} // namespace

struct SoundFileReader::Section
{
    /** libsndfile reads [start, start + length) of the descriptor as a whole file, with the bytes
        of patch in place of the file's own at patchAt. */
    int fd = -1;
    std::int64_t start = 0;
    std::int64_t length = 0;
    std::int64_t patchAt = 0;
    std::vector<unsigned char> patch;
    std::filesystem::path byName; // opened by libsndfile itself when set

    SNDFILE* sound = nullptr;
    SF_INFO info{};
    std::int64_t position = 0; // of the view
    std::int64_t firstFrame = 0;
    std::int64_t frames = 0;
    std::int64_t nextFrame = 0; // where libsndfile reads next

    ~Section() { close(); }

    void close()
    {
        if (sound != nullptr)
            sf_close (std::exchange (sound, nullptr));
    }

    /** (Re)opens at its start; false with libsndfile's error. */
    bool open()
    {
        close();
        position = 0;
        nextFrame = 0;
        info = {};
        if (! byName.empty())
            sound = openSoundByName (byName, info);
        else
        {
            SF_VIRTUAL_IO io{&getLength, &seek, &read, &write, &tell};
            sound = sf_open_virtual (&io, SFM_READ, &info, this);
        }
        return sound != nullptr;
    }

    std::int64_t readView (void* buffer, std::int64_t count, std::int64_t at) const
    {
        count = std::min (count, length - at);
        if (count <= 0)
            return 0;
        const auto got = readAt (fd, buffer, count, start + at);
        for (std::int64_t i = 0; i < (std::int64_t)patch.size(); ++i)
            if (const auto inBuffer = patchAt + i - at; inBuffer >= 0 && inBuffer < got)
                static_cast<unsigned char*> (buffer)[inBuffer] = patch[(size_t)i];
        return got;
    }

    static sf_count_t getLength (void* self) { return static_cast<Section*> (self)->length; }

    static sf_count_t seek (sf_count_t offset, int whence, void* self)
    {
        auto& section = *static_cast<Section*> (self);
        const auto base = whence == SEEK_CUR ? section.position : whence == SEEK_END ? section.length : 0;
        if (base + offset < 0)
            return -1;
        return section.position = base + offset;
    }

    static sf_count_t read (void* buffer, sf_count_t count, void* self)
    {
        auto& section = *static_cast<Section*> (self);
        const auto got = section.readView (buffer, count, section.position);
        if (got <= 0)
            return 0;
        section.position += got;
        return got;
    }

    static sf_count_t write (const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell (void* self) { return static_cast<Section*> (self)->position; }
};

SoundFileReader::SoundFileReader (int descriptor, std::filesystem::path openedFile, juce::String describedFile)
    : juce::AudioFormatReader (nullptr, "libsndfile")
    , fd (descriptor)
    , file (std::move (openedFile))
    , description (std::move (describedFile))
{
}

SoundFileReader::~SoundFileReader()
{
    sections.clear();
    closeFile (fd);
}

std::unique_ptr<SoundFileReader> SoundFileReader::open (const std::filesystem::path& file, const juce::String& role,
                                                        int maxChannels, juce::String& error)
{
    const auto name = role + " '" + describePath (file) + "'";

    // Without blocking: a FIFO with no writer would otherwise hold the run for ever.
    const int fd = openForReading (file);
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

    std::unique_ptr<SoundFileReader> reader (new SoundFileReader (fd, file, name));
    reader->opened = identifyOpen (fd);
    const auto& identity = reader->opened;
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
    return reader;
}

SoundFileReader::Claim SoundFileReader::openSections()
{
    const WholeFile whole (fd);
    const auto size = opened.size;
    Claim claim;

    // Ogg streams joined end to end: libsndfile reads one stream, so each is a file of its own.
    const auto ogg = scanOgg (whole, size);
    for (const auto& link : ogg.links)
    {
        auto section = std::make_unique<Section>();
        section->fd = fd;
        section->start = link.offset;
        section->length = link.length;
        sections.push_back (std::move (section));
    }
    if (! sections.empty())
    {
        if (ogg.endsInsideAPage && ogg.cutPageGranule >= 0 && ogg.lastWholeGranule >= 0)
            claim.granulesBeyond = ogg.cutPageGranule - ogg.lastWholeGranule;
        return claim;
    }

    auto section = std::make_unique<Section>();
    section->fd = fd;
    section->length = size;

    // A data size that was never written, or larger than the file holds: libsndfile is shown the
    // size the file holds, as it would be had the header told the truth.
    const auto chunk = findDataChunk (whole, size);
    const auto held = size - chunk.dataOffset;
    if (chunk.found && held >= 0 && (chunk.claimedBytes < 0 || chunk.claimedBytes > held))
    {
        section->patchAt = chunk.fieldOffset;
        section->patch = chunk.encodeSize (held);
    }
    sections.push_back (std::move (section));

    if (chunk.found && chunk.claimedBytes > held)
    {
        // What the header claims, in samples: libsndfile's count for a file as long as it says.
        Section claimed;
        claimed.fd = fd;
        claimed.length = chunk.dataOffset + std::min (chunk.claimedBytes, unknownLength / 2);
        if (claimed.open() && claimed.info.frames > 0 && claimed.info.frames != unknownLength)
            claim.frames = claimed.info.frames;
    }
    return claim;
}

juce::String SoundFileReader::openSection (size_t index)
{
    auto& section = *sections[index];
    if (section.open())
        return {};

    const auto reason = sf_error (nullptr);
    const bool chained = sections.size() > 1;
    if (reason == SF_ERR_UNRECOGNISED_FORMAT && ! chained && isNamedMp3 (file))
    {
        // The one place libsndfile uses a name: a .mp3 it cannot recognise by its bytes goes to
        // libmpg123, which looks past padding and a wrong ID3 size for the frames. The name must
        // still be the file opened here.
        section.byName = file;
        if (section.open() && identifyPath (file).sameContentAs (opened))
            return {};
        section.close();
        section.byName.clear();
    }

    const auto which = chained
                           ? " (its stream " + juce::String (index + 1) + " of " + juce::String (sections.size()) + ")"
                           : juce::String();
    switch (reason)
    {
        case SF_ERR_UNRECOGNISED_FORMAT:
            return description + which + " is not an audio file that can be read (" + readableFormats + ")";
        case SF_ERR_UNSUPPORTED_ENCODING:
            return description + which + " is in an encoding that cannot be read";
        default:
            return description + which + " is damaged: " + juce::String::fromUTF8 (sf_strerror (nullptr));
    }
}

juce::String SoundFileReader::measure (Section& section, std::int64_t& claimed)
{
    // The last sample must be readable (a compressed stream may end early); else the stream is
    // counted to its real end, and what libsndfile read from its header is the claim.
    const auto said = (std::int64_t)section.info.frames;
    float lastFrame[8];
    if (said > 0 && said != unknownLength && section.info.channels <= 8 &&
        sf_seek (section.sound, said - 1, SEEK_SET) == said - 1 && sf_readf_float (section.sound, lastFrame, 1) == 1)
    {
        section.frames = said;
        if (sf_seek (section.sound, 0, SEEK_SET) != 0 && ! section.open())
            return description + " cannot be read again";
        section.nextFrame = 0;
        return {};
    }

    if (! section.open())
        return description + " cannot be read again";
    std::int64_t counted = 0;
    for (sf_count_t got; (got = sf_readf_float (section.sound, interleaved.data(), framesPerRead)) > 0;)
        counted += got;
    if (! section.open())
        return description + " cannot be read again";

    section.frames = counted;
    if (said != unknownLength && said > counted)
        claimed = said;
    return {};
}

juce::String SoundFileReader::openSound (int maxChannels)
{
    makeBlocking (fd);
    const auto claim = openSections();

    const bool chained = sections.size() > 1;
    std::int64_t heldFrames = 0;
    std::int64_t claimedFrames = 0;
    for (size_t index = 0; index < sections.size(); ++index)
    {
        if (const auto error = openSection (index); error.isNotEmpty())
            return error;

        auto& section = *sections[index];
        const auto& info = section.info;
        if (index == 0)
        {
            sampleRate = (double)info.samplerate;
            numChannels = (unsigned int)juce::jmax (0, info.channels);
            if (info.channels < 1 || info.channels > maxChannels)
                return description + " has " + juce::String (info.channels) +
                       " channels; only mono or stereo files can be used";
            if (! (sampleRate >= 1000.0 && sampleRate <= 1.0e6))
                return description + " has an unusable sample rate (" + juce::String (sampleRate) + " Hz)";
            interleaved.resize ((size_t)framesPerRead * numChannels);
        }
        else if (info.samplerate != (int)sampleRate || info.channels != (int)numChannels)
            return description + " is Ogg streams joined end to end whose rates or channels differ (stream " +
                   juce::String (index + 1) + ": " + juce::String (info.samplerate) + " Hz, " +
                   juce::String (info.channels) + " channels; the first: " + formatNumber (sampleRate) + " Hz, " +
                   juce::String (numChannels) + " channels); only streams alike can be read as one";

        std::int64_t claimed = -1;
        if (const auto error = measure (section, claimed); error.isNotEmpty())
            return error;

        // What the last stream's header claims: a data chunk's size, or the granule position of the
        // Ogg page the file ends inside (Opus counts it in 48 kHz samples).
        if (index + 1 == sections.size())
        {
            if (claim.frames >= 0)
                claimed = claim.frames;
            else if (claim.granulesBeyond > 0)
            {
                const bool opus = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS;
                claimed = section.frames +
                          (opus ? (std::int64_t)std::llround ((double)claim.granulesBeyond * sampleRate / 48000.0)
                                : claim.granulesBeyond);
            }
        }

        section.firstFrame = heldFrames;
        heldFrames += section.frames;
        claimedFrames += juce::jmax (section.frames, claimed);
        if (chained)
            section.close(); // one stream open at a time: a long chain holds one decoder
    }

    lengthInSamples = heldFrames;
    bitsPerSample = 32;
    usesFloatingPointData = true;
    if (lengthInSamples <= 0)
        return description + " holds no audio";

    if (claimedFrames > heldFrames)
        lengthWarning = description + " holds " + describeDuration (heldFrames, sampleRate) + ", less than the " +
                        describeDuration (claimedFrames, sampleRate) + " its header claims; rendering what it holds";

    current = 0;
    position = 0;
    if (chained && ! sections.front()->open())
        return description + " cannot be read again";
    return {};
}

bool SoundFileReader::enter (size_t index)
{
    if (index == current && sections[index]->sound != nullptr)
        return true;
    sections[current]->close();
    current = index;
    return sections[index]->open();
}

bool SoundFileReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                   juce::int64 startSampleInFile, int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    position = startSampleInFile;
    const int channels = (int)numChannels;
    for (int done = 0; done < numSamples;)
    {
        // The stream holding the position (the last one whose first frame is not after it).
        size_t holding = current;
        while (holding > 0 && position < sections[holding]->firstFrame)
            --holding;
        while (holding + 1 < sections.size() && position >= sections[holding + 1]->firstFrame)
            ++holding;
        if (! enter (holding))
            return false;

        auto& section = *sections[holding];
        const auto inSection = position - section.firstFrame;
        if (inSection != section.nextFrame)
        {
            if (sf_seek (section.sound, inSection, SEEK_SET) != inSection)
                return false;
            section.nextFrame = inSection;
        }

        const int wanted = (int)juce::jmin ((std::int64_t)framesPerRead, (std::int64_t) (numSamples - done),
                                            (std::int64_t) (section.frames - inSection));
        if (wanted <= 0)
            return false;
        const auto got = (int)sf_readf_float (section.sound, interleaved.data(), wanted);
        if (got != wanted)
            return false; // the file holds less than when it was opened
        section.nextFrame += got;

        for (int channel = 0; channel < numDestChannels; ++channel)
        {
            if (destChannels[channel] == nullptr)
                continue;
            auto* target = reinterpret_cast<float*> (destChannels[channel]) + startOffsetInDestBuffer + done;
            const auto* source = interleaved.data() + juce::jmin (channel, channels - 1);
            for (int frame = 0; frame < got; ++frame)
                target[frame] = source[frame * channels];
        }

        for (int sample = 0; sample < got * channels; ++sample)
            if (! std::isfinite (interleaved[(size_t)sample]))
            {
                if (nonFiniteCount++ == 0)
                    firstNonFiniteSample = position + sample / channels;
            }

        position += got;
        done += got;
    }

    return true;
}

juce::String SoundFileReader::checkUnchanged() const
{
    // The descriptor shows a write to the file opened, even with its modification time put back
    // (the change time moves); the name shows a file put in its place.
    if (! identifyOpen (fd).sameContentAs (opened) || ! identifyPath (file).sameContentAs (opened))
        return description + " changed during the render; nothing was written";
    return {};
}
} // namespace gouge::render
