#include "io/SoundFileLayout.h"

#include <algorithm>
#include <cstring>

namespace gouge::render
{
namespace
{
std::uint64_t readNumber (const unsigned char* bytes, int count, bool bigEndian)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= (std::uint64_t)bytes[bigEndian ? count - 1 - i : i] << (8 * i);
    return value;
}

/** A chunk's header: its id and the size field after it. */
struct ChunkHeader
{
    char id[16] = {};
    std::uint64_t size = 0;
    bool ok = false;
};

ChunkHeader readChunk (const ByteSource& file, std::int64_t at, int idBytes, int sizeBytes, bool bigEndian)
{
    unsigned char bytes[24] = {};
    ChunkHeader header;
    if (file.read (bytes, idBytes + sizeBytes, at) != idBytes + sizeBytes)
        return header;
    std::memcpy (header.id, bytes, (size_t)idBytes);
    header.size = readNumber (bytes + idBytes, sizeBytes, bigEndian);
    header.ok = true;
    return header;
}

bool is (const char* id, const char* name) { return std::memcmp (id, name, std::strlen (name)) == 0; }

/** RIFF/WAVE and RF64: 'data' after chunks of 32-bit little-endian sizes, each padded to an even
    length; an RF64's 'ds64' chunk states the data size in 64 bits. */
DataChunk findRiffData (const ByteSource& file, std::int64_t fileSize, bool rf64)
{
    DataChunk chunk;
    std::int64_t ds64DataSize = -1;
    std::int64_t ds64Field = 0;
    for (std::int64_t at = 12; at + 8 <= fileSize;)
    {
        const auto header = readChunk (file, at, 4, 4, false);
        if (! header.ok)
            break;

        if (rf64 && is (header.id, "ds64"))
        {
            unsigned char sizes[16];
            if (file.read (sizes, 16, at + 8) == 16)
            {
                ds64Field = at + 16;
                ds64DataSize = (std::int64_t)readNumber (sizes + 8, 8, false);
            }
        }
        else if (is (header.id, "data"))
        {
            chunk.found = true;
            chunk.dataOffset = at + 8;
            if (rf64 && ds64Field > 0)
            {
                chunk.fieldOffset = ds64Field;
                chunk.fieldBytes = 8;
                chunk.claimedBytes = ds64DataSize == 0 || ds64DataSize == -1 ? -1 : ds64DataSize;
            }
            else
            {
                chunk.fieldOffset = at + 4;
                chunk.claimedBytes = header.size == 0 || header.size == 0xffffffffu ? -1 : (std::int64_t)header.size;
            }
            return chunk;
        }
        at += 8 + (std::int64_t)header.size + (std::int64_t) (header.size & 1);
    }
    return chunk;
}

/** Sony Wave64: 16-byte GUIDs (the first four bytes the chunk's name) with 64-bit sizes that count
    the 24-byte chunk header too, each chunk padded to 8 bytes. */
DataChunk findWave64Data (const ByteSource& file, std::int64_t fileSize)
{
    DataChunk chunk;
    for (std::int64_t at = 40; at + 24 <= fileSize;)
    {
        const auto header = readChunk (file, at, 16, 8, false);
        if (! header.ok || header.size > (std::uint64_t)INT64_MAX - 8)
            break;

        if (is (header.id, "data"))
        {
            chunk.found = true;
            chunk.dataOffset = at + 24;
            chunk.fieldOffset = at + 16;
            chunk.fieldBytes = 8;
            chunk.fieldExtra = 24;
            chunk.claimedBytes = header.size < 24 ? -1 : (std::int64_t)header.size - 24;
            return chunk;
        }
        if (header.size < 24)
            break;
        at += ((std::int64_t)header.size + 7) / 8 * 8;
    }
    return chunk;
}

/** AIFF and AIFC: big-endian 32-bit sizes padded to even lengths; 'SSND' starts with an offset to
    the samples and a block size, both counted in its size. */
DataChunk findAiffData (const ByteSource& file, std::int64_t fileSize)
{
    DataChunk chunk;
    for (std::int64_t at = 12; at + 8 <= fileSize;)
    {
        const auto header = readChunk (file, at, 4, 4, true);
        if (! header.ok)
            break;

        if (is (header.id, "SSND"))
        {
            unsigned char offsetBytes[4];
            if (file.read (offsetBytes, 4, at + 8) != 4)
                break;
            const auto offset = (std::int64_t)readNumber (offsetBytes, 4, true);
            chunk.found = true;
            chunk.dataOffset = at + 16 + offset;
            chunk.fieldOffset = at + 4;
            chunk.bigEndian = true;
            chunk.fieldExtra = 8 + offset;
            chunk.claimedBytes = header.size == 0 || header.size == 0xffffffffu ? -1
                                 : (std::int64_t)header.size < chunk.fieldExtra
                                     ? 0
                                     : (std::int64_t)header.size - chunk.fieldExtra;
            return chunk;
        }
        at += 8 + (std::int64_t)header.size + (std::int64_t) (header.size & 1);
    }
    return chunk;
}

/** CAF: big-endian signed 64-bit sizes; 'data' starts with a 4-byte edit count, and a size of -1
    marks a recording still in progress (the data runs to the end of the file). */
DataChunk findCafData (const ByteSource& file, std::int64_t fileSize)
{
    DataChunk chunk;
    for (std::int64_t at = 8; at + 12 <= fileSize;)
    {
        const auto header = readChunk (file, at, 4, 8, true);
        if (! header.ok)
            break;

        const auto size = (std::int64_t)header.size;
        if (is (header.id, "data"))
        {
            chunk.found = true;
            chunk.dataOffset = at + 16;
            chunk.fieldOffset = at + 4;
            chunk.fieldBytes = 8;
            chunk.bigEndian = true;
            chunk.fieldExtra = 4;
            chunk.claimedBytes = size == -1 ? -1 : std::max<std::int64_t> (0, size - 4);
            return chunk;
        }
        if (size < 0 || size > fileSize)
            break;
        at += 12 + size;
    }
    return chunk;
}
} // namespace

std::vector<unsigned char> DataChunk::encodeSize (std::int64_t sampleBytes) const
{
    const auto largest = fieldBytes == 8 ? (std::uint64_t)INT64_MAX : (std::uint64_t)0xffffffffu;
    const auto value = std::min ((std::uint64_t) (sampleBytes + fieldExtra), largest);
    std::vector<unsigned char> bytes ((size_t)fieldBytes);
    for (int i = 0; i < fieldBytes; ++i)
        bytes[(size_t)(bigEndian ? fieldBytes - 1 - i : i)] = (unsigned char)((value >> (8 * i)) & 0xff);
    return bytes;
}

DataChunk findDataChunk (const ByteSource& file, std::int64_t fileSize)
{
    char start[16] = {};
    if (file.read (start, 16, 0) != 16)
        return {};

    if (is (start, "RIFF") && is (start + 8, "WAVE"))
        return findRiffData (file, fileSize, false);
    if (is (start, "RF64") && is (start + 8, "WAVE"))
        return findRiffData (file, fileSize, true);
    if (is (start, "riff") && is (start + 8, "\x2e\x91\xcf\x11"))
        return findWave64Data (file, fileSize);
    if (is (start, "FORM") && (is (start + 8, "AIFF") || is (start + 8, "AIFC")))
        return findAiffData (file, fileSize);
    if (is (start, "caff"))
        return findCafData (file, fileSize);
    return {};
}

OggLayout scanOgg (const ByteSource& file, std::int64_t fileSize)
{
    OggLayout layout;
    bool previousWasStart = false;
    std::int64_t at = 0;
    for (;;)
    {
        // A page: "OggS", version, flags, granule position (64 bits), serial, sequence, CRC,
        // the number of segments and their lengths.
        unsigned char header[27 + 255];
        const auto got = file.read (header, 27, at);
        if (got <= 0 || std::memcmp (header, "OggS", (size_t)std::min<std::int64_t> (got, 4)) != 0)
            break; // the end, or bytes that are no page: left to the decoder
        if (got < 27 || file.read (header + 27, header[26], at + 27) != header[26])
        {
            layout.endsInsideAPage = ! layout.links.empty();
            break;
        }
        const auto granule = (std::int64_t)readNumber (header + 6, 8, false);

        std::int64_t length = 27 + header[26];
        for (int segment = 0; segment < header[26]; ++segment)
            length += header[27 + segment];

        const bool startsStream = (header[5] & 0x02) != 0;
        if (startsStream && ! previousWasStart)
        {
            if (! layout.links.empty())
                layout.links.back().length = at - layout.links.back().offset;
            layout.links.push_back ({at, fileSize - at});
            layout.lastWholeGranule = -1;
        }
        previousWasStart = startsStream;
        if (layout.links.empty())
            break; // not the start of an Ogg file

        if (at + length > fileSize)
        {
            layout.endsInsideAPage = true;
            layout.cutPageGranule = granule;
            break;
        }
        if (granule != -1)
            layout.lastWholeGranule = granule;
        at += length;
    }
    return layout;
}
} // namespace gouge::render
