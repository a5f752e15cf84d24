#include "engine/dsp/BandEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

using namespace gouge;

namespace
{
constexpr double pi = 3.14159265358979323846;

std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude = 1.0f)
{
    std::vector<float> out ((size_t)numSamples);
    for (int n = 0; n < numSamples; ++n)
        out[(size_t)n] = amplitude * (float)std::sin (2.0 * pi * frequencyHz * n / sampleRate);
    return out;
}

/** Runs a sidechain through an engine in blocks; the main channels carry silence. */
void runSidechain (BandEngine& engine, const float* left, const float* right, int numSamples,
                   const EngineSettings& settings, int blockSize = 512)
{
    std::vector<float> mainL ((size_t)blockSize), mainR ((size_t)blockSize);
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = std::min (blockSize, numSamples - start);
        engine.process (mainL.data(), mainR.data(), left == nullptr ? nullptr : left + start,
                        right == nullptr ? nullptr : right + start, n, settings);
    }
}

float levelToEnvelope (float levelDb) { return (std::pow (10.0f, levelDb / 20.0f) - 1.0e-9f) / 1.5708f; }
} // namespace

TEST (BandGrid, CentresFollowTheLogGrid)
{
    EXPECT_FLOAT_EQ (bandCentreHz (0), 25.0f);
    EXPECT_NEAR (bandCentreHz (31), 18000.0f, 0.01f);
    EXPECT_NEAR (bandCentreHz (12), 319.0f, 1.0f);
    EXPECT_NEAR (bandCentreHz (20), 1743.0f, 1.0f);
    EXPECT_NEAR (bandCentreHz (28), 9523.0f, 1.0f);

    for (int band = 1; band < numBands; ++band)
        EXPECT_NEAR (bandCentreHz (band) / bandCentreHz (band - 1), std::pow (720.0, 1.0 / 31.0), 1.0e-5);
}

TEST (BandPassDesign, HasUnityGainAtItsCentreAndLimitsHighCentres)
{
    struct Case
    {
        double centreHz, sampleRate, designedHz;
    };
    const Case cases[] = {{1000.0, 48000.0, 1000.0},
                          {18000.0, 32000.0, 14400.0},
                          {14558.0, 32000.0, 14400.0},
                          {18000.0, 44100.0, 18000.0}};

    for (const auto& c : cases)
    {
        const auto coeffs = designBandPass (c.centreHz, c.sampleRate);
        const double w = 2.0 * pi * c.designedHz / c.sampleRate;
        // |H(e^jw)| at the designed centre.
        const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
        const auto h = (coeffs.b0 + coeffs.b1 * z1 + coeffs.b2 * z2) / (1.0 + coeffs.a1 * z1 + coeffs.a2 * z2);
        EXPECT_NEAR (std::abs (h), 1.0, 1.0e-9) << c.centreHz << " Hz at " << c.sampleRate;
    }
}

TEST (BandEngine, LowRatesFallBackTo44100)
{
    for (const double rate : {0.0, -5.0, 1000.0})
    {
        BandEngine engine;
        engine.prepare (rate);
        EXPECT_EQ (engine.getSampleRate(), 44100.0) << rate;
    }

    BandEngine engine;
    engine.prepare (1000.5);
    EXPECT_EQ (engine.getSampleRate(), 1000.5);
}

TEST (BandEngine, LevelsReadMinus120UntilTheFirstSample)
{
    BandEngine engine;
    engine.prepare (48000.0);
    for (int band = 0; band < numBands; ++band)
        EXPECT_EQ (engine.getLevelDb()[band], -120.0f);

    float l = 0.0f, r = 0.0f;
    engine.process (&l, &r, nullptr, nullptr, 1, {});
    for (int band = 0; band < numBands; ++band)
        EXPECT_LT (engine.getLevelDb()[band], -170.0f) << "silence reads about -180 dB";
    EXPECT_EQ (engine.getControlCounter(), 1);
}

TEST (BandEngine, SineInBand20SettlesWhereTheMathsSays)
{
    struct Case
    {
        float attackMs, releaseMs, expectedDb, toleranceDb;
    };
    const Case cases[] = {{8.0f, 150.0f, 3.0f, 0.5f}, {100.0f, 5.0f, -8.0f, 1.0f}};

    for (const auto& c : cases)
    {
        constexpr double rate = 48000.0;
        BandEngine engine;
        engine.prepare (rate);
        const auto sc = sine (bandCentreHz (20), rate, 48000);
        EngineSettings settings;
        settings.attackMs = c.attackMs;
        settings.releaseMs = c.releaseMs;
        runSidechain (engine, sc.data(), sc.data(), (int)sc.size(), settings);

        EXPECT_NEAR (engine.getLevelDb()[20], c.expectedDb, c.toleranceDb) << c.attackMs << "/" << c.releaseMs;
        EXPECT_LT (engine.getLevelDb()[10], engine.getLevelDb()[20] - 20.0f) << "a distant band hears little";
    }
}

TEST (BandEngine, OneChannelSidechainEqualsTwoEqualChannels)
{
    const auto sc = sine (300.0, 44100.0, 4000, 0.7f);
    BandEngine mono, stereo;
    mono.prepare (44100.0);
    stereo.prepare (44100.0);
    runSidechain (mono, sc.data(), nullptr, (int)sc.size(), {}, 100);
    runSidechain (stereo, sc.data(), sc.data(), (int)sc.size(), {}, 100);

    for (int band = 0; band < numBands; ++band)
        EXPECT_EQ (mono.getLevelDb()[band], stereo.getLevelDb()[band]) << band;
}

TEST (BandEngine, ControlTicksRunAcrossBlocks)
{
    // A block of 100 samples that starts with the counter at 30 ticks on its 3rd,
    // 35th, 67th and 99th samples: the level changes exactly there.
    BandEngine engine;
    engine.prepare (48000.0);
    std::vector<float> main (100), sc (100, 0.5f);
    engine.process (main.data(), main.data(), nullptr, nullptr, 30, {});
    ASSERT_EQ (engine.getControlCounter(), 30);

    std::vector<int> tickSamples;
    float previous = engine.getLevelDb()[5];
    for (int n = 0; n < 100; ++n)
    {
        float l = 0.0f, r = 0.0f;
        engine.process (&l, &r, sc.data() + n, sc.data() + n, 1, {});
        if (engine.getLevelDb()[5] != previous)
            tickSamples.push_back (n + 1);
        previous = engine.getLevelDb()[5];
    }
    EXPECT_EQ (tickSamples, (std::vector<int>{3, 35, 67, 99}));
}

TEST (BandEngine, EnvelopesFallWithTheReleaseTimeWithoutSidechain)
{
    constexpr double rate = 48000.0;
    BandEngine engine;
    engine.prepare (rate);
    EngineSettings settings;
    settings.releaseMs = 100.0f;

    const std::vector<float> loud (96000, 1.0f);
    const auto tone = sine (bandCentreHz (8), rate, 48000);
    runSidechain (engine, tone.data(), tone.data(), (int)tone.size(), settings, 64);
    const float before = levelToEnvelope (engine.getLevelDb()[8]);

    // One release time later, on a tick (4800 samples = 150 intervals).
    runSidechain (engine, nullptr, nullptr, 4800, settings, 64);
    float l = 0.0f, r = 0.0f;
    engine.process (&l, &r, nullptr, nullptr, 1, settings);
    const float after = levelToEnvelope (engine.getLevelDb()[8]);

    EXPECT_NEAR (after / before, std::exp (-1.0f), 0.01f);
}

TEST (BandEngine, NonFiniteAndHugeSidechainSamplesAreSilence)
{
    // The limit is 1e6 (+120 dBFS) on the mixed, gained sidechain sample: written here, not taken from
    // the engine, so that a change of it shows.
    constexpr double rate = 48000.0;
    const auto tone = sine (bandCentreHz (16), rate, 24000);
    struct Case
    {
        float value, scGainDb;
        bool silence;
    };
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, true},
        {std::numeric_limits<float>::infinity(), 0.0f, true},
        {-std::numeric_limits<float>::infinity(), 0.0f, true},
        {std::numeric_limits<float>::max(), 0.0f, true},
        {1.0e31f, 0.0f, true},
        {1.1e6f, 0.0f, true},
        {-1.1e6f, 0.0f, true},
        {0.9e6f, 0.0f, false}, // below the limit: a real, very loud sample
        {1.0e5f, 24.0f, true}, // 1e5 x 15.85 after the sidechain gain
        {1.0e5f, -24.0f, false},
    };

    for (const auto& c : cases)
    {
        EngineSettings settings;
        settings.scGainDb = c.scGainDb;
        BandEngine engine, clean;
        engine.prepare (rate);
        clean.prepare (rate);
        auto poisoned = tone;
        for (int n = 1000; n < 1010; ++n)
            poisoned[(size_t)n] = c.value;
        auto silenced = tone;
        for (int n = 1000; n < 1010; ++n)
            silenced[(size_t)n] = 0.0f;

        runSidechain (engine, poisoned.data(), poisoned.data(), (int)poisoned.size(), settings);
        runSidechain (clean, silenced.data(), silenced.data(), (int)silenced.size(), settings);

        bool sameAsSilence = true;
        for (int band = 0; band < numBands; ++band)
        {
            ASSERT_TRUE (std::isfinite (engine.getLevelDb()[band])) << c.value;
            sameAsSilence = sameAsSilence && engine.getLevelDb()[band] == clean.getLevelDb()[band];
        }
        EXPECT_EQ (sameAsSilence, c.silence) << c.value << " at " << c.scGainDb << " dB sidechain gain";
    }
}
