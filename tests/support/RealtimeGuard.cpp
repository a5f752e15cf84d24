#include "RealtimeGuard.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include <csignal>

#include <dlfcn.h>
#include <link.h>
#include <pthread.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GOUGE_SANITIZER_OWNS_MALLOC 1
#endif
#if __has_feature(thread_sanitizer)
#define GOUGE_SANITIZER_OWNS_LOCKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GOUGE_SANITIZER_OWNS_MALLOC 1
#endif
#if defined(__SANITIZE_THREAD__)
#define GOUGE_SANITIZER_OWNS_LOCKS 1
#endif

#if GOUGE_SANITIZER_OWNS_MALLOC
// The sanitizer runtimes' hook interface (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
#endif

// The linker's bounds of this executable's code: a lock called from outside them comes from
// a shared library, the hosted plug-in above all.
extern "C" const char __executable_start;
extern "C" const char etext;

namespace
{
// Everything here is constant-initialised and trivially destructible: the replaced
// functions run before main, inside the dynamic loader and during thread exit.
struct ThreadCounts
{
    int guardDepth;
    std::int64_t allocations;
    std::int64_t loaderAllocations;
    std::int64_t deallocations;
    std::int64_t locks;
    std::int64_t libraryLocks;
    const void* mutexes[gouge::test::RealtimeGuard::maxTrackedMutexes];
    int numMutexes;
    bool resolving;
};

thread_local ThreadCounts threadCounts{};

// GOUGE_REALTIME_TRAP=1 stops the process (SIGTRAP) at the first counted call, so a debugger shows who made it.
bool trapOnCountedCall = false;

[[gnu::constructor]] void readTrapSetting() { trapOnCountedCall = std::getenv ("GOUGE_REALTIME_TRAP") != nullptr; }

inline void counted() noexcept
{
    if (trapOnCountedCall)
        raise (SIGTRAP);
}

// The dynamic loader's code, found once at start-up.
const char* loaderCodeStart = nullptr;
const char* loaderCodeEnd = nullptr;

inline void countAllocation (const void* caller) noexcept
{
    if (threadCounts.guardDepth <= 0)
        return;

    const auto* code = static_cast<const char*> (caller);
    if (code >= loaderCodeStart && code < loaderCodeEnd)
    {
        ++threadCounts.loaderAllocations;
        return;
    }

    ++threadCounts.allocations;
    counted();
}

inline void countDeallocation() noexcept
{
    if (threadCounts.guardDepth > 0)
    {
        ++threadCounts.deallocations;
        counted();
    }
}

[[maybe_unused]] inline void countLock (const void* mutex, const void* caller) noexcept
{
    auto& counts = threadCounts;
    if (counts.guardDepth <= 0)
        return;

    ++counts.locks;
    const auto* code = static_cast<const char*> (caller);
    if (code < &__executable_start || code >= &etext)
        ++counts.libraryLocks;
    else
        return; // the host's own locks are reported, never trapped
    counted();

    for (int i = 0; i < counts.numMutexes; ++i)
        if (counts.mutexes[i] == mutex)
            return;

    if (counts.numMutexes < gouge::test::RealtimeGuard::maxTrackedMutexes)
        counts.mutexes[counts.numMutexes++] = mutex;
}

#if GOUGE_SANITIZER_OWNS_MALLOC
void onSanitizerMalloc (const volatile void*, std::size_t) { countAllocation (nullptr); }
void onSanitizerFree (const volatile void*) { countDeallocation(); }

[[gnu::constructor]] void installSanitizerHooks()
{
    __sanitizer_install_malloc_and_free_hooks (onSanitizerMalloc, onSanitizerFree);
}
#endif
} // namespace

namespace gouge::test
{
RealtimeGuard::RealtimeGuard() noexcept
{
    auto& counts = threadCounts;
    if (counts.guardDepth++ == 0)
        counts.numMutexes = 0;

    startAllocations = counts.allocations;
    startLoaderAllocations = counts.loaderAllocations;
    startDeallocations = counts.deallocations;
    startLocks = counts.locks;
    startLibraryLocks = counts.libraryLocks;
}

RealtimeGuard::~RealtimeGuard() { --threadCounts.guardDepth; }

RealtimeCounts RealtimeGuard::getCounts() const noexcept
{
    const auto& counts = threadCounts;
    return {counts.allocations - startAllocations,     counts.loaderAllocations - startLoaderAllocations,
            counts.deallocations - startDeallocations, counts.locks - startLocks,
            counts.libraryLocks - startLibraryLocks,   counts.numMutexes};
}

bool allocationsAreInterposed() noexcept
{
#if GOUGE_SANITIZER_OWNS_MALLOC
    return false;
#else
    return true;
#endif
}

bool locksAreCounted() noexcept
{
#if GOUGE_SANITIZER_OWNS_LOCKS
    return false;
#else
    return true;
#endif
}
} // namespace gouge::test

//==============================================================================
// The C library's functions, found behind ours with dlsym (RTLD_NEXT).
namespace
{
using MallocFunction = void* (*)(std::size_t);
using CallocFunction = void* (*)(std::size_t, std::size_t);
using ReallocFunction = void* (*)(void*, std::size_t);
using FreeFunction = void (*) (void*);
using PosixMemalignFunction = int (*) (void**, std::size_t, std::size_t);
using AlignedAllocFunction = void* (*)(std::size_t, std::size_t);
using MutexFunction = int (*) (pthread_mutex_t*);

struct LibraryFunctions
{
    std::atomic<MallocFunction> malloc;
    std::atomic<CallocFunction> calloc;
    std::atomic<ReallocFunction> realloc;
    std::atomic<FreeFunction> free;
    std::atomic<PosixMemalignFunction> posixMemalign;
    std::atomic<AlignedAllocFunction> alignedAlloc;
    std::atomic<MutexFunction> mutexLock;
    std::atomic<MutexFunction> mutexTrylock;
    std::atomic<bool> resolved;
};

LibraryFunctions library{};

template <typename Function> Function lookUp (const char* name) noexcept
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

// dlsym may itself allocate; those few requests are served from this arena and never freed.
struct BootstrapArena
{
    alignas (std::max_align_t) unsigned char bytes[256 * 1024];
    std::atomic<std::size_t> used;
};

BootstrapArena arena{};

[[maybe_unused]] bool isFromArena (const void* pointer) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (pointer);
    return bytes >= arena.bytes && bytes < arena.bytes + sizeof (arena.bytes);
}

[[maybe_unused]] void* arenaAllocate (std::size_t size, std::size_t alignment = alignof (std::max_align_t)) noexcept
{
    // A header before each block keeps its size for realloc.
    const std::size_t header = alignment > sizeof (std::size_t) ? alignment : sizeof (std::max_align_t);
    const std::size_t total = (header + size + alignment - 1) & ~(alignment - 1);
    std::size_t offset = arena.used.fetch_add (total + alignment);
    offset = (offset + alignment - 1) & ~(alignment - 1);
    if (offset + total > sizeof (arena.bytes))
        return nullptr;

    unsigned char* block = arena.bytes + offset + header;
    std::memcpy (block - sizeof (std::size_t), &size, sizeof (std::size_t));
    return block;
}

[[maybe_unused]] std::size_t arenaBlockSize (const void* pointer) noexcept
{
    std::size_t size = 0;
    std::memcpy (&size, static_cast<const unsigned char*> (pointer) - sizeof (std::size_t), sizeof (std::size_t));
    return size;
}

bool resolveLibrary() noexcept
{
    if (library.resolved.load (std::memory_order_acquire))
        return true;

    if (threadCounts.resolving)
        return false;

    threadCounts.resolving = true;
    library.malloc = lookUp<MallocFunction> ("malloc");
    library.calloc = lookUp<CallocFunction> ("calloc");
    library.realloc = lookUp<ReallocFunction> ("realloc");
    library.free = lookUp<FreeFunction> ("free");
    library.posixMemalign = lookUp<PosixMemalignFunction> ("posix_memalign");
    library.alignedAlloc = lookUp<AlignedAllocFunction> ("aligned_alloc");
    library.mutexLock = lookUp<MutexFunction> ("pthread_mutex_lock");
    library.mutexTrylock = lookUp<MutexFunction> ("pthread_mutex_trylock");
    library.resolved.store (true, std::memory_order_release);
    threadCounts.resolving = false;
    return true;
}

int findLoaderCode (dl_phdr_info* info, std::size_t, void*)
{
    if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, "/ld-linux") == nullptr)
        return 0;

    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
        {
            loaderCodeStart = reinterpret_cast<const char*> (info->dlpi_addr + segment.p_vaddr);
            loaderCodeEnd = loaderCodeStart + segment.p_memsz;
        }
    }
    return 1;
}

// Resolve before any thread exists, so the lazy path only ever serves the loader.
[[gnu::constructor (101)]] void resolveEarly()
{
    resolveLibrary();
    dl_iterate_phdr (findLoaderCode, nullptr);
}
} // namespace

extern "C"
{
#if ! GOUGE_SANITIZER_OWNS_LOCKS
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (! resolveLibrary())
            return 0; // only while the loader resolves our own symbols, single-threaded

        countLock (mutex, __builtin_return_address (0));
        return library.mutexLock.load (std::memory_order_relaxed) (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        if (! resolveLibrary())
            return 0;

        countLock (mutex, __builtin_return_address (0));
        return library.mutexTrylock.load (std::memory_order_relaxed) (mutex);
    }
#endif

#if ! GOUGE_SANITIZER_OWNS_MALLOC
    void* malloc (std::size_t size)
    {
        if (! resolveLibrary())
            return arenaAllocate (size);

        countAllocation (__builtin_return_address (0));
        return library.malloc.load (std::memory_order_relaxed) (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        if (! resolveLibrary())
        {
            if (size != 0 && count > static_cast<std::size_t> (-1) / size)
                return nullptr;
            return arenaAllocate (count * size); // the arena is static, hence already zero
        }

        countAllocation (__builtin_return_address (0));
        return library.calloc.load (std::memory_order_relaxed) (count, size);
    }

    void free (void* pointer)
    {
        if (pointer == nullptr || isFromArena (pointer))
            return;

        resolveLibrary();
        countDeallocation();
        library.free.load (std::memory_order_relaxed) (pointer);
    }

    void* realloc (void* pointer, std::size_t size)
    {
        if (pointer != nullptr && isFromArena (pointer))
        {
            void* moved = malloc (size);
            if (moved != nullptr)
            {
                const auto oldSize = arenaBlockSize (pointer);
                std::memcpy (moved, pointer, oldSize < size ? oldSize : size);
            }
            return moved;
        }

        if (! resolveLibrary())
            return arenaAllocate (size);

        countAllocation (__builtin_return_address (0));
        return library.realloc.load (std::memory_order_relaxed) (pointer, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        if (! resolveLibrary())
        {
            *result = arenaAllocate (size, alignment);
            return *result != nullptr ? 0 : ENOMEM;
        }

        countAllocation (__builtin_return_address (0));
        return library.posixMemalign.load (std::memory_order_relaxed) (result, alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        if (! resolveLibrary())
            return arenaAllocate (size, alignment);

        countAllocation (__builtin_return_address (0));
        return library.alignedAlloc.load (std::memory_order_relaxed) (alignment, size);
    }
#endif
}

#if ! GOUGE_SANITIZER_OWNS_MALLOC
//==============================================================================
// Every operator new and delete goes through the counted malloc and free above.
namespace
{
void* allocateOrNull (std::size_t size) noexcept
{
    for (;;)
    {
        if (void* pointer = malloc (size == 0 ? 1 : size))
            return pointer;

        const auto handler = std::get_new_handler();
        if (handler == nullptr)
            return nullptr;

        handler();
    }
}

void* allocateAlignedOrNull (std::size_t size, std::align_val_t alignment) noexcept
{
    auto align = static_cast<std::size_t> (alignment);
    if (align < sizeof (void*))
        align = sizeof (void*);

    for (;;)
    {
        void* pointer = nullptr;
        if (posix_memalign (&pointer, align, size == 0 ? 1 : size) == 0)
            return pointer;

        const auto handler = std::get_new_handler();
        if (handler == nullptr)
            return nullptr;

        handler();
    }
}

void* allocateOrThrow (std::size_t size)
{
    if (void* pointer = allocateOrNull (size))
        return pointer;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    if (void* pointer = allocateAlignedOrNull (size, alignment))
        return pointer;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull (size, alignment);
}

void operator delete (void* pointer) noexcept { free (pointer); }
void operator delete[] (void* pointer) noexcept { free (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { free (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { free (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { free (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { free (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { free (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { free (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { free (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { free (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { free (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { free (pointer); }
#endif
