#pragma once

#include <array>
#include <cstdint>

/** The highest of the levels shown in the last second, whatever the rate they come at: the second is
    held as ten slices of 100 ms, each keeping its highest level. The answer covers the last 0.9 to 1 s. */
class RecentPeak
{
public:
    static constexpr std::uint32_t sliceMs = 100;
    static constexpr std::uint32_t windowMs = 1000;

    /** Notes a level shown at a time in milliseconds (any steadily counting clock). */
    void add (float levelDb, std::uint32_t nowMs) noexcept
    {
        const auto slice = nowMs / sliceMs;
        auto& held = slices[slice % slices.size()];

        if (! held.used || held.slice != slice)
            held = {slice, levelDb, true};
        else if (levelDb > held.highestDb)
            held.highestDb = levelDb;
    }

    /** The highest level noted in the last second before nowMs; false when none was. */
    bool highest (std::uint32_t nowMs, float& highestDb) const noexcept
    {
        const auto current = nowMs / sliceMs;
        bool found = false;

        for (const auto& held : slices)
            if (held.used && current - held.slice < slices.size() && (! found || held.highestDb > highestDb))
            {
                highestDb = held.highestDb;
                found = true;
            }

        return found;
    }

private:
    struct Slice
    {
        std::uint32_t slice = 0;
        float highestDb = 0.0f;
        bool used = false;
    };

    std::array<Slice, windowMs / sliceMs> slices{};
};
