// Every input the fuzzers once failed on (tests/fuzz/regressions/<fuzzer>/) is replayed here on
// each test run, so a finding stays fixed without a fuzzing build.
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

namespace
{
juce::Array<juce::File> regressionInputs (const char* fuzzerName)
{
    return juce::File (GOUGE_FUZZ_REGRESSIONS_DIR).getChildFile (fuzzerName).findChildFiles (juce::File::findFiles, false);
}
} // namespace

TEST (FuzzRegressions, EveryKeptStateRestoresWithinRangeAndLeavesTheProcessorUsable)
{
    const auto inputs = regressionInputs ("StateRestoreFuzzer");
    ASSERT_FALSE (inputs.isEmpty()) << "the kept state inputs are missing from " << GOUGE_FUZZ_REGRESSIONS_DIR;

    VornikGougeProcessor reference;
    gouge::test::setParameter (reference, ParameterIds::amount, 17.0f);
    juce::MemoryBlock realState;
    reference.getStateInformation (realState);

    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.getFileName().toStdString());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes));

        // A hang here is caught by the test runner's timeout, a crash by the runner itself.
        VornikGougeProcessor processor;
        processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
        for (auto* parameter : processor.getParameters())
            EXPECT_TRUE (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f) << parameter->getName (64);

        processor.setStateInformation (realState.getData(), (int) realState.getSize());
        EXPECT_FLOAT_EQ (gouge::test::parameterValue (processor, ParameterIds::amount), 17.0f);
    }
}

// The fuzzing build's sanitizer and coverage make every restore several times slower, so restore
// times are judged here, in the normal build: the kept inputs, and every input of a corpus when
// GOUGE_FUZZ_CORPUS names its folder (e.g. build-fuzz/corpus/gouge_fuzz_staterestorefuzzer).
TEST (FuzzRegressions, StatesUnder64KiBRestoreWithinAMillisecond)
{
    auto inputs = regressionInputs ("StateRestoreFuzzer");
    if (const char* corpus = std::getenv ("GOUGE_FUZZ_CORPUS"))
        inputs.addArray (juce::File (corpus).findChildFiles (juce::File::findFiles, false));

    VornikGougeProcessor processor;
    juce::MemoryBlock defaults;
    processor.getStateInformation (defaults);

    double slowestUs = 0.0;
    juce::String slowestName;
    int timed = 0;

    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        if (! input.loadFileAsData (bytes) || bytes.getSize() >= 64 * 1024)
            continue;

        // The fastest of three, so that a pre-empted thread on a busy machine does not count.
        double fastestUs = 1.0e9;
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const auto start = std::chrono::steady_clock::now();
            processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
            fastestUs = std::min (fastestUs, std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
            processor.setStateInformation (defaults.getData(), (int) defaults.getSize());
        }

        ++timed;
        if (fastestUs > slowestUs)
        {
            slowestUs = fastestUs;
            slowestName = input.getFileName();
        }
    }

    std::cout << "[ restore ] " << timed << " states under 64 KiB; slowest " << slowestUs << " us (" << slowestName << ")\n";
    EXPECT_GT (timed, 0);
    EXPECT_LT (slowestUs, 1000.0) << slowestName;
}
