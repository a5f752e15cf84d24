#pragma once

#include <cstddef>

namespace gouge::render
{
/** Whether the process can still take bytes more memory, asked by taking it and giving it back.
    JUCE's images, arrays and text take their memory without checking it (a failed allocation is a
    null pointer that the drawing then writes through), so a picture is drawn only after this says
    there is room for it; under a limit on memory (ulimit -v, RLIMIT_AS) the run then ends with a
    message instead of a crash. */
bool hasMemoryHeadroom (std::size_t bytes) noexcept;

/** What drawing each picture takes beyond the render, with room to spare: its pixels, the fonts
    and the text shaping for the cut map; for the editor's picture also the editor with its images
    (measured at about 13 and 28 MiB on Linux with one malloc arena, the latter while the picture
    still took a second processor; the allowance was kept). */
constexpr std::size_t cutMapHeadroomBytes = (std::size_t)32 << 20;
constexpr std::size_t snapshotHeadroomBytes = (std::size_t)64 << 20;
} // namespace gouge::render
