#include "demo/DemoSignals.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace gouge::render
{
namespace
{
constexpr double beatSeconds = 0.5;
constexpr double twoPi = 2.0 * std::numbers::pi;

// One bar of eighth notes (E1 E1 G1 E1 A1 A1 G1 D2), in Hz, repeated.
constexpr double bassNotesHz[] = {41.20, 41.20, 49.00, 41.20, 55.00, 55.00, 49.00, 73.42};
constexpr int bassHarmonics = 8;
constexpr float bassLevel = 0.3f;

// On the first and third beat of each bar, with a push before bars 3 and 5: room between the
// hits, so the bass can be heard coming back.
constexpr double kickBeats[] = {0, 2, 4, 6, 7.5, 8, 10, 12, 14, 15.5, 16, 18};
constexpr double kickLengthSeconds = 0.22;
constexpr double kickFadeSeconds = 0.02;
constexpr float kickLevel = 0.9f;

void addBassNote (juce::AudioBuffer<float>& bass, int start, int length, double frequencyHz)
{
    const double rate = DemoSignals::sampleRate;
    const int attack = (int)(0.005 * rate);
    const int releaseSamples = (int)(0.02 * rate);
    auto* samples = bass.getWritePointer (0);

    for (int i = 0; i < length && start + i < bass.getNumSamples(); ++i)
    {
        const double t = i / rate;
        double value = 0.0;
        for (int harmonic = 1; harmonic <= bassHarmonics; ++harmonic)
            value += std::sin (twoPi * frequencyHz * harmonic * t) / harmonic;

        const double envelope = std::min ({1.0, (double)i / attack, (double)(length - i) / releaseSamples});
        samples[start + i] += (float)(bassLevel * 0.6 * envelope * value);
    }
}

void addKick (juce::AudioBuffer<float>& kick, int start)
{
    const double rate = DemoSignals::sampleRate;
    const int length = (int)(kickLengthSeconds * rate);
    auto* samples = kick.getWritePointer (0);
    double phase = 0.0;

    for (int i = 0; i < length && start + i < kick.getNumSamples(); ++i)
    {
        const double t = i / rate;
        // The pitch falls from 150 Hz to 45 Hz; the body decays within a fifth of a second.
        const double frequencyHz = 45.0 + 105.0 * std::exp (-t / 0.03);
        const double fadeOut = std::min (1.0, (kickLengthSeconds - t) / kickFadeSeconds);
        const double envelope = std::min (1.0, t / 0.002) * std::exp (-t / 0.05) * fadeOut;
        samples[start + i] += (float)(kickLevel * envelope * std::sin (phase));
        phase += twoPi * frequencyHz / rate;
    }
}
} // namespace

bool DemoSignals::kickSoundsAt (int sample) const
{
    const int sounding = (int)(kickSoundingSeconds * sampleRate);
    for (const int onset : kickOnsets)
        if (sample >= onset && sample < onset + sounding)
            return true;

    return false;
}

DemoSignals synthesiseDemo()
{
    DemoSignals demo;
    const int numSamples = (int)(DemoSignals::lengthSeconds * DemoSignals::sampleRate);
    demo.bass.setSize (1, numSamples);
    demo.kick.setSize (1, numSamples);
    demo.bass.clear();
    demo.kick.clear();
    demo.kickOnsets.reserve (std::size (kickBeats));

    const int eighth = (int)(beatSeconds * 0.5 * DemoSignals::sampleRate);
    for (int note = 0; note * eighth < numSamples; ++note)
        addBassNote (demo.bass, note * eighth, eighth, bassNotesHz[note % (int)std::size (bassNotesHz)]);

    for (const double beat : kickBeats)
    {
        const int onset = (int)std::lround (beat * beatSeconds * DemoSignals::sampleRate);
        demo.kickOnsets.push_back (onset);
        addKick (demo.kick, onset);
    }

    return demo;
}
} // namespace gouge::render
