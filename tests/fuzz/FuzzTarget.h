#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace gouge::fuzz
{
/** The start-up every fuzz target shares, called from libFuzzer's LLVMFuzzerInitialize: makes the
    target's State once, prints its summary (State::printSummary) when the run ends, and with
    GOUGE_FUZZ_WRITE_SEEDS=<folder> in the environment writes the seed corpus there
    (State::writeSeeds) and exits. */
template <typename State> int startFuzzTarget (State*& state)
{
    static State* const started = new State();
    state = started;
    std::atexit ([] { started->printSummary(); });

    if (const char* folder = std::getenv ("GOUGE_FUZZ_WRITE_SEEDS"))
    {
        const juce::File directory (folder);
        directory.createDirectory();
        started->writeSeeds (directory);
        std::exit (0);
    }
    return 0;
}
} // namespace gouge::fuzz
