#include "engine/dsp/BandEngine.h"
#include "reference/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <type_traits>

// Every heap allocation of this test program passes through here, so a test can count them.
namespace
{
std::atomic<int> allocations{0};
}

void* operator new (std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

TEST (EngineMemory, PrepareAndProcessNeverTouchTheHeap)
{
    static_assert (std::is_trivially_destructible_v<gouge::BandEngine>, "the engine owns no resources");

    const auto sidechain = gougetest::makeNoise (1, 8192);
    auto left = gougetest::makeNoise (2, 8192), right = left;

    const int before = allocations.load();
    gouge::BandEngine engine;
    for (const auto path : gouge::allSimdPaths)
    {
        engine.setSimdPath (path);
        engine.prepare (44100.0);
        engine.process (left.data(), right.data(), sidechain.data(), sidechain.data(), 4096, {});
        engine.process (left.data(), right.data(), sidechain.data(), nullptr, 100, {});
        engine.process (left.data(), right.data(), nullptr, nullptr, 3000, {});
    }
    EXPECT_EQ (allocations.load() - before, 0);
}
