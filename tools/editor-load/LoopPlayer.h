#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace gouge::editorload
{
/** Plays a loop of main input and sidechain (channels 0-1 and 2-3) through a hosted plug-in at
    real-time pace on its own thread, as a host's audio thread would, until destroyed. */
class LoopPlayer
{
public:
    LoopPlayer (juce::AudioPluginInstance& pluginToRun, const juce::AudioBuffer<float>& loopToPlay, double sampleRate,
                int blockSize)
        : plugin (pluginToRun)
        , loop (loopToPlay)
    {
        thread = std::thread ([this, sampleRate, blockSize] { run (sampleRate, blockSize); });
    }

    ~LoopPlayer()
    {
        stopRequested.store (true);
        thread.join();
    }

private:
    void run (double sampleRate, int blockSize)
    {
        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        const auto blockDuration = std::chrono::microseconds ((long)(1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        int position = 0;

        while (! stopRequested.load())
        {
            for (int done = 0; done < blockSize;)
            {
                const auto count = std::min (blockSize - done, loop.getNumSamples() - position);
                for (int channel = 0; channel < 4; ++channel)
                    buffer.copyFrom (channel, done, loop, channel, position, count);

                done += count;
                position = (position + count) % loop.getNumSamples();
            }

            plugin.processBlock (buffer, midi);
            next += blockDuration;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    const juce::AudioBuffer<float>& loop;
    std::atomic<bool> stopRequested{false};
    std::thread thread;
};
} // namespace gouge::editorload
