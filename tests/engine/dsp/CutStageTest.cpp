#include "engine/dsp/BandEngine.h"
#include "reference/ReferenceEngine.h"
#include "reference/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstring>
#include <limits>

using namespace gouge;

namespace
{
constexpr double rate = 48000.0;

/** Runs main and sidechain through an engine in blocks; the main signal is processed in place. */
void run (BandEngine& engine, std::vector<float>& left, std::vector<float>& right, const std::vector<float>& sidechain,
          const EngineSettings& settings, int blockSize = 256)
{
    for (int start = 0; start < (int)left.size(); start += blockSize)
    {
        const int n = std::min (blockSize, (int)left.size() - start);
        engine.process (left.data() + start, right.data() + start, sidechain.data() + start, sidechain.data() + start,
                        n, settings);
    }
}

/** Runs only the sidechain (the main channels carry silence). */
void listen (BandEngine& engine, const std::vector<float>& sidechain, const EngineSettings& settings)
{
    std::vector<float> left (sidechain.size()), right (sidechain.size());
    run (engine, left, right, sidechain, settings);
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

double responseDb (const BiquadCoeffs& c, double frequencyHz, double sampleRate)
{
    const double w = 2.0 * gougetest::pi * frequencyHz / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    return 20.0 * std::log10 (std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2)));
}

EngineSettings withCut (float amount, float smooth, float lowFreqHz = 20.0f, float highFreqHz = 20000.0f)
{
    EngineSettings settings;
    settings.amount = amount;
    settings.smooth = smooth;
    settings.lowFreqHz = lowFreqHz;
    settings.highFreqHz = highFreqHz;
    return settings;
}
} // namespace

TEST (CutStage, NoCutLeavesTheMainSignalExactlyAsItWas)
{
    struct Case
    {
        const char* name;
        EngineSettings settings;
    };
    EngineSettings amountZero = withCut (0.0f, 0.25f);
    EngineSettings amountZeroHalfMix = amountZero;
    amountZeroHalfMix.mix = 0.5f;
    const Case cases[] = {{"amount 0", amountZero},
                          {"amount 0, mix 50 %", amountZeroHalfMix},
                          {"lowFreq above highFreq", withCut (1.0f, 1.0f, 5000.0f, 500.0f)}};

    const auto sidechain = gougetest::makeNoise (1, 24000);
    for (const auto& c : cases)
    {
        BandEngine engine;
        engine.prepare (rate);
        const auto inputL = gougetest::makeNoise (2, 24000), inputR = gougetest::makeSine (80.0, rate, 24000);
        auto left = inputL, right = inputR;
        run (engine, left, right, sidechain, c.settings, 100);

        EXPECT_TRUE (sameBits (left, inputL)) << c.name;
        EXPECT_TRUE (sameBits (right, inputR)) << c.name;
        for (int band = 0; band < numBands; ++band)
            EXPECT_EQ (engine.getCutDb()[band], 0.0f) << c.name << ", band " << band;
        EXPECT_GT (engine.getLevelDb()[20], -40.0f) << c.name << ": the sidechain is loud";
    }
}

TEST (CutStage, FullCutIsTwentyFourDbAndItsFilterHasMinus10_909DbAtTheCentre)
{
    // A full-scale sine at band 20 puts it above -6 dB; only band 20 lies in the range.
    const float centre = bandCentreHz (20);
    const auto sidechain = gougetest::makeSine (centre, rate, 48000);
    BandEngine engine;
    engine.prepare (rate);
    auto left = gougetest::makeSine (centre, rate, 48000, 0.5f), right = left;
    run (engine, left, right, sidechain, withCut (1.0f, 0.0f, centre, centre));

    ASSERT_GE (engine.getLevelDb()[20], -6.0f);
    EXPECT_EQ (engine.getCutDb()[20], 24.0f);
    EXPECT_EQ (engine.getCutDb()[19], 0.0f);
    EXPECT_NEAR (responseDb (engine.getCutCoeffs (20), centre, rate), -24.0 / 2.2, 1.0e-6);

    // Measured on the signal: the uncut neighbours are flat, so the cascade gives the same figure.
    const double outDb = 20.0 * std::log10 (gougetest::rms (left, 24000, 24000) / (0.5 / std::sqrt (2.0)));
    EXPECT_NEAR (outDb, -24.0 / 2.2, 0.01);

    // A band far below -60 dB is not cut at all.
    BandEngine wide;
    wide.prepare (rate);
    listen (wide, sidechain, withCut (1.0f, 0.0f));
    EXPECT_EQ (wide.getCutDb()[20], 24.0f);
    ASSERT_LT (wide.getLevelDb()[5], -60.0f);
    EXPECT_EQ (wide.getCutDb()[5], 0.0f);
}

namespace
{
/** The cut law as the definition states it, its numbers written here rather than taken from the
    engine: no cut at -60 dB and below, the full 24 dB x amount at -6 dB and above, the cube of the
    position in between, evaluated as ((amount x 24) x x) x x x. */
float cutLawDb (float levelDb, float amount)
{
    const float x = std::min (std::max ((levelDb + 60.0f) / 54.0f, 0.0f), 1.0f);
    return ((amount * 24.0f) * x) * x * x;
}
} // namespace

TEST (CutStage, CutLawFollowsTheDefinitionsFigures)
{
    // The definition's own figures first, so that the formula above is the one it describes.
    ASSERT_EQ (cutLawDb (-33.0f, 1.0f), 3.0f) << "-33 dB is half way: one eighth of the full cut";
    ASSERT_EQ (cutLawDb (-6.0f, 1.0f), 24.0f);
    ASSERT_EQ (cutLawDb (-60.0f, 1.0f), 0.0f);

    // A sine at band 20 settles about 3 dB above its peak in dBFS; smooth 0 keeps each cut its own.
    struct Case
    {
        float amplitude, amount, lowestDb, highestDb;
    };
    const Case cases[] = {
        {0.0158f, 1.0f, -33.5f, -32.5f}, // around the half-way point
        {0.0708f, 0.6f, -21.0f, -19.0f}, // another level of the cube, at the default amount
        {0.42f, 1.0f, -5.5f, -4.0f},     // just above the full-cut point
        {0.00022f, 1.0f, -80.0f, -61.0f} // below the floor
    };
    for (const auto& c : cases)
    {
        BandEngine engine;
        engine.prepare (rate);
        listen (engine, gougetest::makeSine (bandCentreHz (20), rate, 48000, c.amplitude), withCut (c.amount, 0.0f));
        const float levelDb = engine.getLevelDb()[20];
        ASSERT_GE (levelDb, c.lowestDb) << c.amplitude;
        ASSERT_LE (levelDb, c.highestDb) << c.amplitude;
        EXPECT_EQ (engine.getCutDb()[20], cutLawDb (levelDb, c.amount)) << "at " << levelDb << " dB";
    }
}

TEST (CutStage, SpreadSharesASingleCutWithBothNeighbours)
{
    // A quiet sine at band 20: band 20 just above -60 dB, its neighbours below it.
    const auto sidechain = gougetest::makeSine (bandCentreHz (20), rate, 48000, 0.0016f);
    BandEngine raw, spread;
    raw.prepare (rate);
    spread.prepare (rate);
    listen (raw, sidechain, withCut (1.0f, 0.0f));
    listen (spread, sidechain, withCut (1.0f, 1.0f));

    const float c = raw.getCutDb()[20];
    ASSERT_GT (c, 0.0f);
    ASSERT_EQ (raw.getCutDb()[19], 0.0f);
    ASSERT_EQ (raw.getCutDb()[21], 0.0f);
    EXPECT_FLOAT_EQ (spread.getCutDb()[20], 0.5f * c);
    EXPECT_FLOAT_EQ (spread.getCutDb()[19], 0.25f * c);
    EXPECT_FLOAT_EQ (spread.getCutDb()[21], 0.25f * c);
    EXPECT_EQ (spread.getCutDb()[18], 0.0f);
}

TEST (CutStage, AtTheEndsTheMissingNeighbourIsTheBandItself)
{
    const auto sidechain = gougetest::makeNoise (3, 48000, 0.3f);
    BandEngine raw, spread;
    raw.prepare (rate);
    spread.prepare (rate);
    listen (raw, sidechain, withCut (1.0f, 0.0f));
    listen (spread, sidechain, withCut (1.0f, 1.0f));

    const float* r = raw.getCutDb();
    const float* s = spread.getCutDb();
    ASSERT_NE (r[0], r[1]);
    ASSERT_NE (r[30], r[31]);
    EXPECT_NEAR (s[0], 0.75f * r[0] + 0.25f * r[1], 1.0e-5f);
    EXPECT_NEAR (s[31], 0.25f * r[30] + 0.75f * r[31], 1.0e-5f);
    EXPECT_NEAR (s[15], 0.25f * r[14] + 0.5f * r[15] + 0.25f * r[16], 1.0e-5f);
}

TEST (CutStage, BandsOutsideTheRangeAreZeroAndPullTheirNeighboursDown)
{
    // lowFreq at 100 Hz: band 6 (about 89 Hz) is out, band 7 (about 110 Hz) is in.
    ASSERT_LT (bandCentreHz (6), 100.0f);
    ASSERT_GT (bandCentreHz (7), 100.0f);

    const auto sidechain = gougetest::makeNoise (4, 48000, 0.5f);
    BandEngine limited, raw, unlimited;
    limited.prepare (rate);
    raw.prepare (rate);
    unlimited.prepare (rate);
    listen (limited, sidechain, withCut (1.0f, 0.5f, 100.0f));
    listen (raw, sidechain, withCut (1.0f, 0.0f));
    listen (unlimited, sidechain, withCut (1.0f, 0.5f));

    const float* r = raw.getCutDb();
    ASSERT_GT (r[6], 0.0f);
    EXPECT_EQ (limited.getCutDb()[6], 0.0f);
    EXPECT_NEAR (limited.getCutDb()[7], ((0.0f * 0.25f + r[7] * 0.5f) + r[8] * 0.25f) * 0.5f + r[7] * 0.5f, 1.0e-5f);
    EXPECT_LT (limited.getCutDb()[7], unlimited.getCutDb()[7]);
    EXPECT_EQ (limited.getCutDb()[8], unlimited.getCutDb()[8]);
}

TEST (CutStage, MixZeroPassesTheInputWhileTheFiltersKeepRunning)
{
    const auto sidechain = gougetest::makeNoise (5, 24000);
    const auto inputL = gougetest::makeNoise (6, 24000), inputR = gougetest::makeNoise (7, 24000);
    auto dryOnly = withCut (1.0f, 0.25f);
    dryOnly.mix = 0.0f;
    const auto wetOnly = withCut (1.0f, 0.25f);

    BandEngine engine, alwaysWet;
    engine.prepare (rate);
    alwaysWet.prepare (rate);

    // First half at mix 0: the input comes out sample for sample.
    std::vector<float> firstL (inputL.begin(), inputL.begin() + 12000), firstR (inputR.begin(), inputR.begin() + 12000);
    auto left = firstL, right = firstR;
    run (engine, left, right, {sidechain.begin(), sidechain.begin() + 12000}, dryOnly);
    EXPECT_TRUE (sameBits (left, firstL));
    EXPECT_TRUE (sameBits (right, firstR));
    auto wetL = firstL, wetR = firstR;
    run (alwaysWet, wetL, wetR, {sidechain.begin(), sidechain.begin() + 12000}, wetOnly);
    EXPECT_FALSE (sameBits (wetL, firstL));

    // Second half at mix 100 %: the filters ran all along, so both engines agree exactly.
    std::vector<float> secondL (inputL.begin() + 12000, inputL.end()), secondR (inputR.begin() + 12000, inputR.end());
    auto aL = secondL, aR = secondR, bL = secondL, bR = secondR;
    const std::vector<float> secondSidechain (sidechain.begin() + 12000, sidechain.end());
    run (engine, aL, aR, secondSidechain, wetOnly);
    run (alwaysWet, bL, bR, secondSidechain, wetOnly);
    EXPECT_TRUE (sameBits (aL, bL));
    EXPECT_TRUE (sameBits (aR, bR));
}

TEST (CutStage, ChangeOfAmountTakesEffectAtTheNextTick)
{
    const auto sidechain = gougetest::makeNoise (8, 2000);
    const auto main = gougetest::makeNoise (9, 2000);
    BandEngine engine;
    engine.prepare (rate);

    auto left = main, right = main;
    engine.process (left.data(), right.data(), sidechain.data(), sidechain.data(), 1000, withCut (0.0f, 0.25f));
    ASSERT_EQ (engine.getControlCounter(), 1000 % controlInterval);

    // From here on amount is 100 %, one sample per block: nothing changes until the counter wraps.
    const int ticksAt = 1000 + controlInterval - engine.getControlCounter();
    int firstChanged = -1;
    for (int n = 1000; n < 1100 && firstChanged < 0; ++n)
    {
        engine.process (&left[(size_t)n], &right[(size_t)n], &sidechain[(size_t)n], &sidechain[(size_t)n], 1,
                        withCut (1.0f, 0.25f));
        if (left[(size_t)n] != main[(size_t)n] || engine.getCutDb()[20] != 0.0f)
            firstChanged = n;
    }
    EXPECT_EQ (firstChanged, ticksAt);
    EXPECT_GT (engine.getCutDb()[20], 0.0f);
    EXPECT_NE (left[(size_t)ticksAt], main[(size_t)ticksAt]) << "the tick's own sample is already cut";
}

TEST (CutStage, NonFiniteMainInputRecoversAtTheNextTick)
{
    // The bad sample may spoil its channel up to the next control tick, not to the end of its block;
    // from the tick on the output is finite, and it converges to what a clean input gives. The other
    // channel never notices.
    constexpr int blockSize = 256, badBlock = 3, badOffset = 100, length = 96000;
    constexpr int badAt = badBlock * blockSize + badOffset, nextTick = (badAt / 32 + 1) * 32;
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    const auto sidechain = gougetest::makeNoise (10, length, 0.5f);
    const auto inputL = gougetest::makeNoise (11, length, 0.5f), inputR = gougetest::makeNoise (12, length, 0.5f);

    for (const float value : bad)
    {
        for (const auto path : allSimdPaths)
        {
            if (! BandEngine::isSupported (path))
                continue;

            BandEngine engine, clean;
            engine.setSimdPath (path);
            engine.prepare (rate);
            clean.prepare (rate);
            gougetest::ReferenceEngine reference;
            reference.prepare (rate);

            auto left = inputL, right = inputR;
            left[badBlock * blockSize + badOffset] = value;
            auto refL = left, refR = right;
            auto cleanL = inputL, cleanR = inputR;
            cleanL[badBlock * blockSize + badOffset] = 0.0f;

            run (engine, left, right, sidechain, {}, blockSize);
            run (clean, cleanL, cleanR, sidechain, {}, blockSize);
            for (int start = 0; start < length; start += blockSize)
                reference.process (refL.data() + start, refR.data() + start, sidechain.data() + start,
                                   sidechain.data() + start, blockSize, {});

            for (int n = 0; n < length; ++n)
            {
                const bool spoilable = n >= badAt && n < nextTick;
                ASSERT_TRUE (spoilable || std::isfinite (left[(size_t)n])) << value << " at " << n;
                const bool sameAsReference = std::memcmp (&left[(size_t)n], &refL[(size_t)n], sizeof (float)) == 0 ||
                                             (! std::isfinite (left[(size_t)n]) && ! std::isfinite (refL[(size_t)n]));
                ASSERT_TRUE (sameAsReference) << value << " at " << n;
            }
            EXPECT_FALSE (std::isfinite (left[badBlock * blockSize + badOffset])) << "the bad sample itself";
            EXPECT_TRUE (sameBits (right, cleanR));
            EXPECT_TRUE (sameBits (right, refR));

            double largestDifference = 0.0;
            for (int n = length - 12000; n < length; ++n)
                largestDifference =
                    std::max (largestDifference, (double)std::abs (left[(size_t)n] - cleanL[(size_t)n]));
            EXPECT_LT (largestDifference, 1.0e-4) << value;
        }
    }
}
