// The whole plug-in as a host runs it (the built VST3 bundle loaded through JUCE's VST3
// hosting: wrapper, parameter reads, trim, peak, snapshot) against the engine alone, both at
// 48 kHz in 512-sample blocks with the same signals, measured in the same run:
//   build/benchmarks/gouge_hosted_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//   --benchmark_report_aggregates_only=true
// The sidechain is noise on both channels, so every cut changes at every control tick; the
// parameters keep their defaults. The last line gives hosted time / engine time.

#include "EngineBlocks.h"
#include "FrameReporting.h"
#include "engine/dsp/BandEngine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
using gougebench::signalLength;

std::unique_ptr<juce::AudioPluginInstance> loadBundle (juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, GOUGE_VST3_BUNDLE);
    if (found.size() != 1)
    {
        error = "no plug-in in " + juce::String (GOUGE_VST3_BUNDLE);
        return nullptr;
    }

    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        return nullptr;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (! instance->setBusesLayout (layout))
    {
        error = "the stereo sidechain was refused";
        return nullptr;
    }
    return instance;
}

void hostedPlugin (benchmark::State& state)
{
    juce::String error;
    const auto instance = loadBundle (error);
    if (instance == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    const gougebench::NoiseSignals signals;
    instance->setNonRealtime (false);
    instance->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;

    int position = 0;
    for (auto _ : state)
    {
        if (position + blockSize > signalLength)
            position = 0;
        for (int channel = 0; channel < 4; ++channel)
            buffer.copyFrom (channel, 0, signals.channels[channel].data() + position, blockSize);
        instance->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
        position += blockSize;
    }

    instance->releaseResources();
    gougebench::countFrames (state, blockSize, sampleRate);
}

void engineAlone (benchmark::State& state)
{
    const gougebench::NoiseSignals signals;
    gouge::BandEngine engine;
    engine.prepare (sampleRate);
    gougebench::timeEngineBlocks (state, engine, signals, blockSize, sampleRate);
}
} // namespace

BENCHMARK (engineAlone);
BENCHMARK (hostedPlugin);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // The bundle is created and run on this thread, which is the message thread.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::printf ("Path the engine chose on this CPU: %s\n",
                 gouge::simdPathName (gouge::BandEngine::fastestSupportedPath()));

    gougebench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    const auto engine = reporter.nsPerFrame.find ("engineAlone");
    const auto hosted = reporter.nsPerFrame.find ("hostedPlugin");
    if (engine != reporter.nsPerFrame.end() && hosted != reporter.nsPerFrame.end() && engine->second > 0.0)
        std::printf ("\nHosted plug-in against the engine alone, 48 kHz, 512-sample blocks: %.1f ns/frame vs %.1f "
                     "ns/frame: %.3fx\n",
                     hosted->second, engine->second, hosted->second / engine->second);
    return 0;
}
