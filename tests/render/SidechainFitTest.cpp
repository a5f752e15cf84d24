#include "run/SidechainFitter.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace gouge::render
{
namespace
{
std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples)
{
    std::vector<float> samples ((size_t)numSamples);
    for (int i = 0; i < numSamples; ++i)
        samples[(size_t)i] = (float)std::sin (2.0 * std::numbers::pi * frequencyHz * i / sampleRate);

    return samples;
}

/** Largest deviation from the expected sine, away from the edges where the kernel runs out of input. */
double largestErrorInside (const std::vector<float>& actual, const std::vector<float>& expected, int margin)
{
    double largest = 0.0;
    for (size_t i = (size_t)margin; i + (size_t)margin < actual.size(); ++i)
        largest = std::max (largest, (double)std::abs (actual[i] - expected[i]));

    return largest;
}

/** The sidechain fitted to targetRate, numOutput samples long, read from a file in memory
    in uneven pieces the way the renderer streams it. */
juce::AudioBuffer<float> fit (const juce::AudioBuffer<float>& samples, double sourceRate, double targetRate,
                              int numOutput)
{
    juce::MemoryBlock file;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            new juce::MemoryOutputStream (file, false), sourceRate, (unsigned int)samples.getNumChannels(), 32, {}, 0));
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (file, false), true));
    SidechainFitter fitter (*reader, targetRate);

    juce::AudioBuffer<float> fitted (2, numOutput);
    juce::AudioBuffer<float> piece (4, 777);
    for (int done = 0; done < numOutput;)
    {
        const int numSamples = juce::jmin (piece.getNumSamples(), numOutput - done);
        EXPECT_TRUE (fitter.readNext (piece, 2, numSamples));
        for (int channel = 0; channel < 2; ++channel)
            fitted.copyFrom (channel, done, piece, 2 + channel, 0, numSamples);
        done += numSamples;
    }

    return fitted;
}

std::vector<float> fitTone (const std::vector<float>& source, double sourceRate, double targetRate, int numOutput)
{
    juce::AudioBuffer<float> mono (1, (int)source.size());
    mono.copyFrom (0, 0, source.data(), (int)source.size());
    const auto fitted = fit (mono, sourceRate, targetRate, numOutput);
    return {fitted.getReadPointer (0), fitted.getReadPointer (0) + numOutput};
}

double rms (const std::vector<float>& samples, int margin)
{
    double sum = 0.0;
    for (size_t i = (size_t)margin; i + (size_t)margin < samples.size(); ++i)
        sum += (double)samples[i] * samples[i];

    return std::sqrt (sum / (double)(samples.size() - 2 * (size_t)margin));
}
} // namespace

TEST (SidechainResampling, ToneKeepsItsLevelAndTimingAcrossRates)
{
    // Any delay or level error shows up as a deviation from the same tone generated at the new rate.
    const std::tuple<double, double, double> cases[] = {
        {44100.0, 48000.0, 1000.0}, {48000.0, 44100.0, 1000.0},  {96000.0, 48000.0, 5000.0},
        {22050.0, 48000.0, 200.0},  {48000.0, 96000.0, 15000.0},
    };

    for (const auto& [sourceRate, targetRate, toneHz] : cases)
    {
        const auto source = sine (toneHz, sourceRate, (int)sourceRate / 4);
        const int numOutput = (int)(targetRate / 4);
        const auto output = fitTone (source, sourceRate, targetRate, numOutput);

        const auto expected = sine (toneHz, targetRate, numOutput);
        EXPECT_LT (largestErrorInside (output, expected, 200), 0.003) << sourceRate << " -> " << targetRate;
    }
}

TEST (SidechainResampling, GoingDownRemovesWhatTheNewRateCannotHold)
{
    // 30 kHz at 96 kHz would fold back to 18 kHz at 48 kHz without the anti-aliasing cut-off.
    const auto source = sine (30000.0, 96000.0, 24000);
    const auto output = fitTone (source, 96000.0, 48000.0, 12000);

    EXPECT_LT (rms (output, 200), 0.001);
}

/** A sidechain file against the main file it is fitted to. */
struct FitCase
{
    const char* name;
    int sidechainChannels;
    int sidechainLength;
    double sidechainRate;
    double mainRate;
    int mainLength;
};

class SidechainFit : public ::testing::TestWithParam<FitCase>
{
};

TEST_P (SidechainFit, TakesTheMainLengthOnTwoChannels)
{
    const auto& c = GetParam();
    const auto sidechain = test::makeKicks (c.sidechainChannels, c.sidechainLength, c.sidechainRate);
    const auto fitted = fit (sidechain, c.sidechainRate, c.mainRate, c.mainLength);
    ASSERT_EQ (fitted.getNumChannels(), 2);
    ASSERT_EQ (fitted.getNumSamples(), c.mainLength);

    // Where the sidechain runs out, at the main file's rate.
    const auto sidechainEnd = (int)std::ceil (c.sidechainLength * c.mainRate / c.sidechainRate);
    for (int channel = 0; channel < 2; ++channel)
    {
        // At the same rate the samples pass unchanged; a mono sidechain fills both channels.
        if (c.sidechainRate == c.mainRate)
            for (int i = 0; i < c.sidechainLength; ++i)
                ASSERT_EQ (fitted.getSample (channel, i),
                           sidechain.getSample (std::min (channel, c.sidechainChannels - 1), i))
                    << channel << " " << i;

        if (sidechainEnd < c.mainLength) // a shorter sidechain continues as silence
            EXPECT_EQ (fitted.getMagnitude (channel, sidechainEnd, c.mainLength - sidechainEnd), 0.0f) << channel;
        else // a longer one is cut to the main length, and sounds up to its end
            EXPECT_GT (fitted.getMagnitude (channel, c.mainLength - 1000, 1000), 0.0f) << channel;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, SidechainFit,
                          ::testing::Values (FitCase{"MonoAndShorterAtTheMainRate", 1, 1000, 48000.0, 48000.0, 3000},
                                             FitCase{"StereoAndLongerAtAnotherRate", 2, 44100, 44100.0, 48000.0, 24000},
                                             FitCase{"MonoAndShorterAtAnotherRate", 1, 30011, 96000.0, 48000.0, 40000}),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace gouge::render
