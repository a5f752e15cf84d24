#pragma once

#include <cstdint>

namespace gouge::test
{
/** What one thread did while a RealtimeGuard was alive on it. */
struct RealtimeCounts
{
    std::int64_t allocations = 0; // malloc, calloc, realloc, the aligned forms and every operator new
    std::int64_t loaderAllocations =
        0;                          // made by the dynamic loader itself (a shared library's thread-local
                                    // storage, set up lazily the first time a thread touches it); not in allocations
    std::int64_t deallocations = 0; // free and every operator delete
    std::int64_t locks = 0;         // pthread_mutex_lock and pthread_mutex_trylock
    std::int64_t libraryLocks = 0;  // those of them called from outside this executable (a loaded plug-in)
    int distinctMutexes = 0;        // how many different mutexes were locked since the outermost guard (capped)
};

/** Counts the heap and mutex calls made on the constructing thread while it lives.

    The test executable that links RealtimeGuard.cpp replaces malloc, calloc, realloc,
    free, posix_memalign, aligned_alloc, every form of operator new and delete, and
    pthread_mutex_lock/trylock; the replacements count when a guard is alive on the
    calling thread and forward to the C library. Calls on other threads are never counted.
    Shared libraries loaded later (a hosted plug-in) bind to the same replacements.
    Guards nest; the counts of an inner guard start at its own construction.
    With GOUGE_REALTIME_TRAP=1 in the environment the first counted call raises SIGTRAP, so that a
    debugger shows its caller. */
class RealtimeGuard
{
public:
    RealtimeGuard() noexcept;
    ~RealtimeGuard();

    /** The calls made on this thread since this guard was constructed. */
    RealtimeCounts getCounts() const noexcept;

    /** Different mutexes remembered per outermost guard; the count of distinct ones stops here. */
    static constexpr int maxTrackedMutexes = 16;

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;

private:
    std::int64_t startAllocations = 0;
    std::int64_t startLoaderAllocations = 0;
    std::int64_t startDeallocations = 0;
    std::int64_t startLocks = 0;
    std::int64_t startLibraryLocks = 0;
};

/** False when a sanitizer owns malloc and operator new: allocations are then counted through its hooks instead. */
bool allocationsAreInterposed() noexcept;

/** False under ThreadSanitizer, which needs its own pthread_mutex_lock: locks are then not counted. */
bool locksAreCounted() noexcept;
} // namespace gouge::test
