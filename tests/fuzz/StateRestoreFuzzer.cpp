// libFuzzer target: any byte string handed to the processor as a saved state. The restore must
// never crash, leak or hang, must leave every parameter inside its range, and must stay fast:
// inputs under 64 KiB that take longer than the limit are timed again and reported.
//
// GOUGE_FUZZ_WRITE_SEEDS=<folder> writes real states of the processor there and exits (the seed corpus).
// GOUGE_FUZZ_SLOW_US=<microseconds> (default 1000): the restore time that counts as slow.
// GOUGE_FUZZ_SLOW_IS_CRASH=1: a slow restore aborts, so that libFuzzer keeps the input.
#include "FuzzTarget.h"
#include "engine/ParameterIds.h"
#include "engine/VornikGougeProcessor.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace
{
struct FuzzState
{
    juce::ScopedJuceInitialiser_GUI juce;
    VornikGougeProcessor processor;
    juce::MemoryBlock defaults;
    double slowLimitUs = 1000.0;
    bool slowIsCrash = false;
    double slowestUs = 0.0;
    std::size_t slowestSize = 0;
    long slowInputs = 0;
    long runs = 0;

    FuzzState()
    {
        processor.getStateInformation (defaults);
        if (const char* limit = std::getenv ("GOUGE_FUZZ_SLOW_US"))
            slowLimitUs = std::atof (limit);
        slowIsCrash = std::getenv ("GOUGE_FUZZ_SLOW_IS_CRASH") != nullptr;
    }

    void printSummary() const
    {
        std::fprintf (stderr,
                      "state restore: %ld runs; slowest restore under 64 KiB %.1f us (%zu bytes); %ld inputs slower "
                      "than %.0f us\n",
                      runs, slowestUs, slowestSize, slowInputs, slowLimitUs);
    }

    /** Real states of the processor: its defaults, random values, every parameter at either end. */
    void writeSeeds (const juce::File& directory)
    {
        std::mt19937 random (41);
        auto& parameters = processor.getParameters();

        const auto save = [&] (const juce::String& name)
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            directory.getChildFile (name).replaceWithData (block.getData(), block.getSize());
        };

        save ("defaults");
        for (int i = 0; i < 8; ++i)
        {
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));
            save ("random-" + juce::String (i));
        }
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (0.0f);
        save ("all-at-start");
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (1.0f);
        save ("all-at-end");
    }
};

FuzzState* fuzzState = nullptr;

double restoreMicroseconds (const std::uint8_t* data, std::size_t size)
{
    const auto start = std::chrono::steady_clock::now();
    fuzzState->processor.setStateInformation (data, (int)size);
    return std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***) { return gouge::fuzz::startFuzzTarget (fuzzState); }

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& state = *fuzzState;
    ++state.runs;

    double microseconds = restoreMicroseconds (data, size);
    if (size < 64 * 1024 && microseconds > state.slowLimitUs)
    {
        // Once more, twice, to rule out a pre-empted thread on a busy machine.
        microseconds =
            std::min (microseconds, std::min (restoreMicroseconds (data, size), restoreMicroseconds (data, size)));
        if (microseconds > state.slowLimitUs)
        {
            ++state.slowInputs;
            if (state.slowIsCrash)
            {
                std::fprintf (stderr, "slow state restore: %.1f us for %zu bytes\n", microseconds, size);
                std::abort();
            }
        }
    }
    if (size < 64 * 1024 && microseconds > state.slowestUs)
    {
        state.slowestUs = microseconds;
        state.slowestSize = size;
    }

    // Whatever was restored, every parameter stays inside its range.
    for (auto* parameter : state.processor.getParameters())
    {
        const float value = parameter->getValue();
        if (! (value >= 0.0f && value <= 1.0f))
        {
            std::fprintf (stderr, "parameter %s left its range: %f\n", parameter->getName (64).toRawUTF8(), value);
            std::abort();
        }
    }

    state.processor.setStateInformation (state.defaults.getData(), (int)state.defaults.getSize());
    return 0;
}
