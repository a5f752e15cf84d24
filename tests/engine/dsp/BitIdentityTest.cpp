#include "ScopedFlushDenormals.h"

#include "engine/dsp/BandEngine.h"
#include "engine/dsp/CpuFeatures.h"
#include "reference/ReferenceEngine.h"
#include "reference/TestSignals.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

using namespace gouge;
using gougetest::ReferenceEngine;

namespace
{
enum class Sidechain
{
    silence,
    fullScaleNoise,
    sines,
    kickBursts,
    missing,
    oneChannel,
    withBadSamples,
    withLargeSamples, // finite, between the engine's limit of 1e6 and 1e30
    alternating       // present, missing and one-channel from block to block
};

enum class SettingsKind
{
    defaults,
    randomWithinRanges,
    randomBeyondRanges,
    randomPerBlock, // re-drawn within and beyond the ranges before every block
    fastRelease     // release 5 ms: envelopes without a sidechain fall through the denormals to 0
};

struct Case
{
    const char* name;
    double sampleRate;
    Sidechain sidechain;
    SettingsKind settings;
    int minBlock, maxBlock;
    std::uint32_t seed;
    int numSamples = 24000;
    bool flushDenormals = false;   // as the processor runs the engine
    bool largeMainSamples = false; // main samples between 1e6 and 1e30 now and then
};

/** Finite samples around and beyond the engine's limit of 1e6, in both signs, put in every period samples. */
void putLargeSamples (std::vector<float>& signal, int first, int period)
{
    const float large[] = {1.0e6f, 1.000001e6f, -2.5e6f, 3.0e9f, -1.0e15f, 9.0e29f, 4.0e5f};
    for (int n = first; n < (int)signal.size(); n += period)
        signal[(size_t)n] = large[(size_t)(n / period) % std::size (large)];
}

EngineSettings randomSettings (std::mt19937& random, bool beyondRanges)
{
    const auto pick = [&random] (float low, float high)
    { return std::uniform_real_distribution<float> (low, high) (random); };
    if (beyondRanges)
        return {pick (-0.5f, 2.0f),    pick (-40.0f, 40.0f),  pick (0.0f, 200.0f), pick (0.0f, 2000.0f),
                pick (0.0f, 25000.0f), pick (0.0f, 25000.0f), pick (-0.5f, 1.5f),  pick (-0.5f, 1.5f)};

    return {pick (0.0f, 1.0f),     pick (-24.0f, 24.0f),    pick (0.1f, 100.0f), pick (5.0f, 1000.0f),
            pick (20.0f, 5000.0f), pick (500.0f, 20000.0f), pick (0.0f, 1.0f),   pick (0.0f, 1.0f)};
}

std::vector<float> makeSidechain (Sidechain kind, double rate, int numSamples, std::uint32_t seed, int channel)
{
    using namespace gougetest;
    switch (kind)
    {
        case Sidechain::silence:
        case Sidechain::missing:
            return std::vector<float> ((size_t)numSamples, 0.0f);
        case Sidechain::fullScaleNoise:
        case Sidechain::oneChannel:
        case Sidechain::alternating:
            return makeNoise (seed + 17u * (std::uint32_t)channel, numSamples);
        case Sidechain::sines:
        {
            auto a = makeSine (60.0 + 40.0 * channel, rate, numSamples, 0.9f);
            const auto b = makeSine (3100.0, rate, numSamples, 0.05f);
            for (size_t n = 0; n < a.size(); ++n)
                a[n] += b[n];
            return a;
        }
        case Sidechain::kickBursts:
        {
            std::vector<float> out ((size_t)numSamples, 0.0f);
            for (int n = 0; n < numSamples; ++n)
            {
                const int inBeat = n % (int)(rate * 0.25);
                out[(size_t)n] =
                    (float)(std::exp (-inBeat / (0.03 * rate)) * std::sin (2.0 * pi * 55.0 * inBeat / rate));
            }
            return out;
        }
        case Sidechain::withBadSamples:
        {
            auto out = makeNoise (seed + (std::uint32_t)channel, numSamples, 0.5f);
            const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), 3.0e38f, -1.0e31f};
            for (int n = 97 + channel; n < numSamples; n += 1733)
                out[(size_t)n] = bad[(size_t)(n % 5)];
            return out;
        }
        case Sidechain::withLargeSamples:
        {
            // Mixed (and gained) the two channels land on both sides of the limit.
            auto out = makeNoise (seed + (std::uint32_t)channel, numSamples, 0.5f);
            putLargeSamples (out, 55 + 3 * channel, 911);
            return out;
        }
    }
    return {};
}

::testing::AssertionResult sameBits (const float* a, const float* b, int count)
{
    for (int n = 0; n < count; ++n)
        if (std::memcmp (a + n, b + n, sizeof (float)) != 0)
            return ::testing::AssertionFailure() << "first difference at " << n << ": " << a[n] << " vs " << b[n];
    return ::testing::AssertionSuccess();
}

void runCase (const Case& c, SimdPath path)
{
    const gougetest::ScopedFlushDenormals flush (c.flushDenormals);
    std::mt19937 random (c.seed);
    auto mainL = gougetest::makeNoise (c.seed * 3u + 1u, c.numSamples, 0.8f);
    auto mainR = gougetest::makeSine (220.0, c.sampleRate, c.numSamples, 0.7f);
    if (c.largeMainSamples)
    {
        putLargeSamples (mainL, 301, 1201);
        putLargeSamples (mainR, 777, 2003);
    }
    const auto scL = makeSidechain (c.sidechain, c.sampleRate, c.numSamples, c.seed, 0);
    const auto scR = makeSidechain (c.sidechain, c.sampleRate, c.numSamples, c.seed, 1);

    BandEngine production;
    ASSERT_TRUE (production.setSimdPath (path));
    ReferenceEngine reference;
    production.prepare (c.sampleRate);
    reference.prepare (c.sampleRate);

    auto outL = mainL, outR = mainR, refL = mainL, refR = mainR;

    EngineSettings settings;
    if (c.settings == SettingsKind::fastRelease)
        settings.releaseMs = 5.0f;
    if (c.settings == SettingsKind::randomWithinRanges || c.settings == SettingsKind::randomBeyondRanges)
        settings = randomSettings (random, c.settings == SettingsKind::randomBeyondRanges);

    int blockIndex = 0;
    for (int start = 0; start < c.numSamples; ++blockIndex)
    {
        const int block =
            std::min (c.numSamples - start, std::uniform_int_distribution<int> (c.minBlock, c.maxBlock) (random));
        if (c.settings == SettingsKind::randomPerBlock)
            settings = randomSettings (random, blockIndex % 2 == 1);

        const float* left = scL.data() + start;
        const float* right = scR.data() + start;
        if ((c.sidechain == Sidechain::missing && start >= c.numSamples / 4) ||
            (c.sidechain == Sidechain::alternating && blockIndex % 3 == 1))
            left = right = nullptr;
        if (c.sidechain == Sidechain::oneChannel || (c.sidechain == Sidechain::alternating && blockIndex % 3 == 2))
            right = nullptr;

        production.process (outL.data() + start, outR.data() + start, left, right, block, settings);
        reference.process (refL.data() + start, refR.data() + start, left, right, block, settings);

        ASSERT_TRUE (sameBits (outL.data() + start, refL.data() + start, block)) << "left, block at " << start;
        ASSERT_TRUE (sameBits (outR.data() + start, refR.data() + start, block)) << "right, block at " << start;
        ASSERT_TRUE (sameBits (production.getLevelDb(), reference.levelDb, numBands)) << "levels, block at " << start;
        ASSERT_TRUE (sameBits (production.getCutDb(), reference.cutDb, numBands)) << "cuts, block at " << start;
        ASSERT_EQ (production.getControlCounter(), reference.controlCounter);
        start += block;
    }
}

const Case cases[] = {
    {"defaults, noise, 512", 48000.0, Sidechain::fullScaleNoise, SettingsKind::defaults, 512, 512, 1},
    {"defaults, noise, 64", 44100.0, Sidechain::fullScaleNoise, SettingsKind::defaults, 64, 64, 2},
    {"single samples", 48000.0, Sidechain::kickBursts, SettingsKind::defaults, 1, 1, 3, 4000},
    {"blocks 1..4096", 48000.0, Sidechain::fullScaleNoise, SettingsKind::randomWithinRanges, 1, 4096, 4, 40000},
    {"odd blocks, 44.1 kHz", 44100.0, Sidechain::sines, SettingsKind::randomWithinRanges, 1, 97, 5},
    {"silence", 48000.0, Sidechain::silence, SettingsKind::randomWithinRanges, 1, 700, 6},
    {"missing sidechain", 48000.0, Sidechain::missing, SettingsKind::defaults, 1, 300, 7},
    {"missing sidechain, envelopes fall into denormals", 48000.0, Sidechain::missing, SettingsKind::fastRelease, 1,
     4096, 20, 120000},
    {"the same, flushed to zero", 48000.0, Sidechain::missing, SettingsKind::fastRelease, 1, 4096, 20, 120000, true},
    {"noise, flushed to zero", 44100.0, Sidechain::kickBursts, SettingsKind::randomWithinRanges, 1, 2000, 21, 48000,
     true},
    {"one-channel sidechain", 96000.0, Sidechain::oneChannel, SettingsKind::randomWithinRanges, 1, 2048, 8},
    {"sidechain comes and goes", 44100.0, Sidechain::alternating, SettingsKind::randomWithinRanges, 1, 500, 9},
    {"kicks, 22.05 kHz", 22050.0, Sidechain::kickBursts, SettingsKind::randomWithinRanges, 16, 1024, 10},
    {"32 kHz", 32000.0, Sidechain::fullScaleNoise, SettingsKind::randomWithinRanges, 1, 333, 11},
    {"192 kHz", 192000.0, Sidechain::sines, SettingsKind::randomWithinRanges, 100, 4096, 12, 48000},
    {"fallback rate", 0.0, Sidechain::fullScaleNoise, SettingsKind::defaults, 1, 200, 13},
    {"odd rate", 1000.5, Sidechain::sines, SettingsKind::randomWithinRanges, 1, 200, 14},
    {"beyond the ranges", 48000.0, Sidechain::fullScaleNoise, SettingsKind::randomBeyondRanges, 1, 1000, 15},
    {"beyond the ranges, kicks", 44100.0, Sidechain::kickBursts, SettingsKind::randomBeyondRanges, 1, 4096, 16, 40000},
    {"settings change every block", 48000.0, Sidechain::fullScaleNoise, SettingsKind::randomPerBlock, 1, 600, 17},
    {"settings change every block, one channel", 44100.0, Sidechain::oneChannel, SettingsKind::randomPerBlock, 1, 64,
     18},
    {"non-finite sidechain samples", 48000.0, Sidechain::withBadSamples, SettingsKind::randomWithinRanges, 1, 512, 19},
    {"sidechain samples between 1e6 and 1e30", 48000.0, Sidechain::withLargeSamples, SettingsKind::randomWithinRanges,
     1, 512, 22},
    {"main samples between 1e6 and 1e30", 44100.0, Sidechain::fullScaleNoise, SettingsKind::randomWithinRanges, 1, 700,
     23, 24000, false, true},
    {"both, 64-sample blocks", 48000.0, Sidechain::withLargeSamples, SettingsKind::defaults, 64, 64, 24, 24000, false,
     true},
};
} // namespace

class BitIdentityOnPath : public ::testing::TestWithParam<SimdPath>
{
};

TEST_P (BitIdentityOnPath, ProductionEqualsReference)
{
    // A path this CPU cannot run is reported as skipped, never as a pass.
    if (! BandEngine::isSupported (GetParam()))
        GTEST_SKIP() << "this CPU cannot run the " << simdPathName (GetParam()) << " path (the engine chose "
                     << simdPathName (BandEngine::fastestSupportedPath()) << ")";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        runCase (c, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P (EveryKernelPath, BitIdentityOnPath, ::testing::ValuesIn (allSimdPaths),
                          [] (const ::testing::TestParamInfo<SimdPath>& info)
                          { return std::string (simdPathName (info.param)); });

TEST (BitIdentity, MoreRandomSeeds)
{
    for (std::uint32_t seed = 100; seed < 112; ++seed)
    {
        const Case c{"random seed",
                     seed % 2 == 0 ? 48000.0 : 44100.0,
                     seed % 3 == 0 ? Sidechain::kickBursts : Sidechain::fullScaleNoise,
                     seed % 4 == 0 ? SettingsKind::randomPerBlock : SettingsKind::randomWithinRanges,
                     1,
                     1500,
                     seed,
                     12000};
        SCOPED_TRACE ("seed " + std::to_string (seed));
        runCase (c, BandEngine::fastestSupportedPath());
    }
}

TEST (BitIdentity, ConstructedEngineWithoutPrepareEqualsReference)
{
    // The state of construction is defined too: identity filters, zero state, 44100 Hz designs.
    BandEngine production;
    ReferenceEngine reference;
    auto outL = gougetest::makeNoise (5, 3000), outR = gougetest::makeNoise (6, 3000);
    auto refL = outL, refR = outR;
    const auto sc = gougetest::makeNoise (7, 3000);
    production.process (outL.data(), outR.data(), sc.data(), nullptr, 3000, {});
    reference.process (refL.data(), refR.data(), sc.data(), nullptr, 3000, {});
    EXPECT_TRUE (sameBits (outL.data(), refL.data(), 3000));
    EXPECT_TRUE (sameBits (outR.data(), refR.data(), 3000));
    EXPECT_TRUE (sameBits (production.getLevelDb(), reference.levelDb, numBands));
    EXPECT_TRUE (sameBits (production.getCutDb(), reference.cutDb, numBands));
}

TEST (BitIdentity, FlushingIsOnWhereThePlatformHasIt)
{
    // The flushed cases mean something only if the control really flushes, and it must be restored.
    if (! gougetest::ScopedFlushDenormals::isAvailable())
        GTEST_SKIP() << "no known floating-point control on this platform";

    volatile float smallest = std::numeric_limits<float>::min();
    {
        const gougetest::ScopedFlushDenormals flush (true);
        EXPECT_EQ (smallest * 0.5f, 0.0f) << "a denormal result is flushed";
    }
    EXPECT_GT (smallest * 0.5f, 0.0f) << "the previous control is restored";
}

TEST (SimdPaths, BaselineIsAlwaysAvailableAndUnsupportedPathsAreRefused)
{
    BandEngine engine;
    EXPECT_TRUE (BandEngine::isSupported (SimdPath::portable));
#if GOUGE_TARGET_X86_64
    EXPECT_TRUE (BandEngine::isSupported (SimdPath::sse2)) << "SSE2 is the x86-64 baseline";
#endif
    EXPECT_EQ (engine.getSimdPath(), BandEngine::fastestSupportedPath());
    EXPECT_TRUE (engine.setSimdPath (SimdPath::portable));
    EXPECT_EQ (engine.getSimdPath(), SimdPath::portable);
    EXPECT_EQ (engine.setSimdPath (SimdPath::sse2), BandEngine::isSupported (SimdPath::sse2));
    EXPECT_EQ (engine.setSimdPath (SimdPath::avx), BandEngine::isSupported (SimdPath::avx));
    EXPECT_EQ (engine.setSimdPath (SimdPath::avx512), BandEngine::isSupported (SimdPath::avx512));
}

TEST (BitIdentity, SwitchingPathsBetweenBlocksKeepsTheBits)
{
    std::vector<SimdPath> paths;
    for (const auto path : allSimdPaths)
        if (BandEngine::isSupported (path))
            paths.push_back (path);

    // All paths share one state layout, so a switch between blocks is seamless.
    BandEngine production;
    ReferenceEngine reference;
    production.prepare (48000.0);
    reference.prepare (48000.0);
    auto outL = gougetest::makeNoise (30, 20000), outR = gougetest::makeNoise (31, 20000);
    auto refL = outL, refR = outR;
    const auto sc = gougetest::makeNoise (32, 20000);

    for (int start = 0, block = 0; start < 20000; start += 500, ++block)
    {
        production.setSimdPath (paths[(size_t)block % paths.size()]);
        production.process (outL.data() + start, outR.data() + start, sc.data() + start, sc.data() + start, 500, {});
        reference.process (refL.data() + start, refR.data() + start, sc.data() + start, sc.data() + start, 500, {});
    }
    EXPECT_TRUE (sameBits (outL.data(), refL.data(), 20000));
    EXPECT_TRUE (sameBits (outR.data(), refR.data(), 20000));
}
