#pragma once

// What happens when, in a run: the same schedule drives the host under test (LV2, CLAP) and the
// reference.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace gouge::hosttest
{
/** How a host cuts a signal into blocks: the lengths in turn, cycled until the signal ends. */
struct BlockPlan
{
    std::vector<uint32_t> lengths;

    uint32_t longest() const { return *std::max_element (lengths.begin(), lengths.end()); }

    /** The start of the first block that starts at sample or after it. */
    size_t firstStartFrom (size_t sample, size_t totalSamples) const
    {
        size_t found = totalSamples;
        forEachBlock (totalSamples,
                      [&] (size_t start, uint32_t)
                      {
                          if (start >= sample && found == totalSamples)
                              found = start;
                      });
        return found;
    }

    template <typename Callback> // Callback (size_t start, uint32_t length)
    void forEachBlock (size_t totalSamples, Callback&& callback) const
    {
        size_t start = 0;
        for (size_t block = 0; start < totalSamples; ++block)
        {
            const auto length = (uint32_t)std::min<size_t> (lengths[block % lengths.size()], totalSamples - start);
            callback (start, length);
            start += length;
        }
    }
};

struct ParameterValue
{
    std::string id; // the parameter's ID (ParameterIds)
    float value;    // plain value, as the manifest describes its range
};

inline void PrintTo (const ParameterValue& parameter, std::ostream* stream)
{
    *stream << parameter.id << " = " << parameter.value;
}

struct ParameterChange
{
    size_t atSample; // applied before the block that starts here
    ParameterValue parameter;
};

struct Schedule
{
    Schedule (double rate, BlockPlan plan)
        : sampleRate (rate)
        , blocks (std::move (plan))
    {
    }

    double sampleRate;
    BlockPlan blocks;
    std::vector<ParameterChange> changes;

    /** Values the host set before it activated the plug-in (a session restored): no change to ramp from. */
    std::vector<ParameterValue> beforeActivation;

    /** The sidechain is fed until this sample; after it the host leaves it unconnected. */
    size_t sidechainUntil = std::numeric_limits<size_t>::max();
};

/** Blocks of varying length up to the announced bound (512), some of them single samples. */
inline const BlockPlan varyingBlocks{{512, 1, 37, 300, 512, 64, 7, 511, 128, 2}};
} // namespace gouge::hosttest
