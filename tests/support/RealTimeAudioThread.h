#pragma once

#include "support/SidechainToneBlocks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace gouge::test
{
/** Plays quiet main noise and a loud 120 Hz sidechain tone through a hosted plug-in at
    real-time pace on its own thread, as a host's audio thread would, until destroyed. */
class RealTimeAudioThread
{
public:
    RealTimeAudioThread (juce::AudioPluginInstance& pluginToRun, double sampleRate, int blockSize, int noiseSeed)
        : plugin (pluginToRun)
    {
        thread = std::thread ([this, sampleRate, blockSize, noiseSeed] { run (sampleRate, blockSize, noiseSeed); });
    }

    ~RealTimeAudioThread()
    {
        stopRequested.store (true);
        thread.join();
    }

private:
    void run (double sampleRate, int blockSize, int noiseSeed)
    {
        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        SidechainToneBlocks signal (sampleRate, 120.0, 0.7f, 0.2f, noiseSeed);
        const auto blockDuration = std::chrono::microseconds ((long)(1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();

        while (! stopRequested.load())
        {
            signal.fillNext (buffer);
            plugin.processBlock (buffer, midi);
            next += blockDuration;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stopRequested{false};
    std::thread thread;
};
} // namespace gouge::test
