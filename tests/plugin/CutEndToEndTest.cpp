#include "engine/VornikGougeProcessor.h"
#include "engine/dsp/BandGrid.h"
#include "reference/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 960; // 20 ms, one period of the bass
constexpr double pi = 3.14159265358979323846;
constexpr double bassHz = 50.0;
constexpr float bassAmplitude = 0.5f;

/** Drives the processor block by block: a steady bass tone on the main input, a kick-like
    burst (a 55 Hz tone that decays slowly) on the sidechain for as long as the caller says. */
class KickOverBass
{
public:
    KickOverBass()
    {
        processor.enableAllBuses();
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Runs one block; returns the RMS of the left output. */
    double runBlock (bool kick)
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), blockSize);
        for (int n = 0; n < blockSize; ++n, ++position)
        {
            const auto bass = bassAmplitude * (float)std::sin (2.0 * pi * bassHz * position / sampleRate);
            buffer.setSample (0, n, bass);
            buffer.setSample (1, n, bass);
            const float kickSample = kick ? 0.9f * (float)std::sin (2.0 * pi * 55.0 * position / sampleRate) : 0.0f;
            buffer.setSample (2, n, kickSample);
            buffer.setSample (3, n, kickSample);
        }

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return buffer.getRMSLevel (0, 0, blockSize);
    }

    /** The attenuation at the bass frequency that the published cuts stand for: each band's
        peaking filter at the cut / 2.2, multiplied over the cascade. */
    double expectedGainDb() const
    {
        double totalDb = 0.0;
        for (int band = 0; band < gouge::numBands; ++band)
        {
            const auto c = gougetest::ReferenceEngine::peaking (gouge::bandCentreHz (band), sampleRate,
                                                                -processor.bandCutDb[(size_t)band].load() / 2.2f);
            const double w = 2.0 * pi * bassHz / sampleRate;
            const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
            totalDb += 20.0 * std::log10 (std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2)));
        }
        return totalDb;
    }

    VornikGougeProcessor processor;
    long position = 0;
};

double toDb (double rms) { return 20.0 * std::log10 (rms / (bassAmplitude / std::sqrt (2.0))); }
} // namespace

TEST (CutEndToEnd, KickOnTheSidechainLowersTheBassAndReleasesIt)
{
    KickOverBass rig;
    ASSERT_EQ (rig.processor.getTotalNumInputChannels(), 4);

    // Without a kick the bass passes untouched.
    for (int block = 0; block < 20; ++block)
        EXPECT_NEAR (toDb (rig.runBlock (false)), 0.0, 0.01) << block;

    // The kick: the low bands are cut, the bass drops by what those cuts stand for.
    double kickDb = 0.0;
    for (int block = 0; block < 40; ++block)
        kickDb = toDb (rig.runBlock (true));

    EXPECT_TRUE (rig.processor.sidechainActive.load());
    const float lowCut = rig.processor.bandCutDb[4].load(); // about 59 Hz
    EXPECT_GT (lowCut, 10.0f);
    EXPECT_LE (lowCut, 24.0f * 0.6f);
    EXPECT_EQ (rig.processor.bandCutDb[20].load(), 0.0f) << "the high bands hear nothing";
    EXPECT_LT (kickDb, -6.0);
    EXPECT_NEAR (kickDb, rig.expectedGainDb(), 0.5);

    // After the kick the band level falls by 8.69 dB (a factor e) per release time of 150 ms.
    for (int block = 0; block < 3; ++block)
        rig.runBlock (false); // 60 ms: the band-pass has rung out
    const float levelBefore = rig.processor.bandLevelDb[4].load();
    double previousDb = toDb (rig.runBlock (false));
    constexpr int releaseBlocks = 15;
    for (int block = 1; block < releaseBlocks; ++block)
    {
        const double nowDb = toDb (rig.runBlock (false));
        EXPECT_GT (nowDb, previousDb) << "the bass comes back steadily";
        previousDb = nowDb;
    }
    const float levelAfter = rig.processor.bandLevelDb[4].load();
    const double elapsedSeconds = releaseBlocks * blockSize / sampleRate;
    EXPECT_NEAR (levelBefore - levelAfter, 20.0 * std::log10 (std::exp (1.0)) * elapsedSeconds / 0.150, 0.5);
    EXPECT_GT (previousDb, kickDb + 3.0);

    // Once the level is below -60 dB the cut is gone and the bass is whole again.
    for (int block = 0; block < 75; ++block)
        previousDb = toDb (rig.runBlock (false));
    EXPECT_EQ (rig.processor.bandCutDb[4].load(), 0.0f);
    EXPECT_NEAR (previousDb, 0.0, 0.01);
}
