#include "base/MemoryHeadroom.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gouge::render
{
namespace
{
#if defined(__GLIBC__)
// glibc gives each thread that allocates an arena of its own, and reserves 64 MiB of address space
// for each: a thread that JUCE starts while a picture is drawn (its timers, the editor's) would take
// that much after hasMemoryHeadroom found room. One arena for the whole process: the renderer's work
// is on one thread. Set before main, before any thread exists.
[[maybe_unused]] const int oneArena = mallopt (M_ARENA_MAX, 1);
#endif
} // namespace

bool hasMemoryHeadroom (std::size_t bytes) noexcept
{
    // Through volatile pointers: a compiler may drop a malloc whose block is only freed.
    void* (*volatile allocate) (std::size_t) = std::malloc;
    void (*volatile release) (void*) = std::free;
    void* block = allocate (bytes);
    if (block == nullptr)
        return false;
    release (block);
    return true;
}
} // namespace gouge::render
