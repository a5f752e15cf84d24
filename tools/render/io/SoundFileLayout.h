#pragma once

#include <cstdint>
#include <vector>

namespace gouge::render
{
/** Where the samples of a file with a data chunk (WAV, RF64, W64, AIFF/AIFC, CAF) lie and how many
    bytes of them its header claims, read from the file itself: the one place a header states a
    length that the file's size can be held against. */
struct DataChunk
{
    bool found = false;
    std::int64_t dataOffset = 0;    // where the samples start
    std::int64_t claimedBytes = -1; // the samples' bytes the header states; -1 for a streamed mark
                                    // (a size written last: WAV 0 or 0xFFFFFFFF, CAF -1)

    /** The size field that states it, and what it counts besides the samples. */
    std::int64_t fieldOffset = 0;
    int fieldBytes = 4;
    bool bigEndian = false;
    std::int64_t fieldExtra = 0;

    /** The field's bytes stating a size of sampleBytes (at most what the field holds). */
    std::vector<unsigned char> encodeSize (std::int64_t sampleBytes) const;
};

/** How to read bytes of the file: at most count at offset, the number read (0 at its end). */
struct ByteSource
{
    virtual ~ByteSource() = default;
    virtual std::int64_t read (void* buffer, std::int64_t count, std::int64_t offset) const = 0;
};

DataChunk findDataChunk (const ByteSource& file, std::int64_t fileSize);

/** An Ogg file's chained streams ("links": files joined end to end, each beginning with its own
    headers), found from its page headers alone. */
struct OggLayout
{
    struct Link
    {
        std::int64_t offset = 0;
        std::int64_t length = 0;
    };
    std::vector<Link> links;

    /** A file cut inside its last page: that page's granule position (the samples it would end at)
        and the one before it, both -1 when unknown. */
    bool endsInsideAPage = false;
    std::int64_t cutPageGranule = -1;
    std::int64_t lastWholeGranule = -1;
};

/** The layout of a file starting "OggS"; no links for any other. */
OggLayout scanOgg (const ByteSource& file, std::int64_t fileSize);
} // namespace gouge::render
