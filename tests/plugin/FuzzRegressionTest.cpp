// Every input the fuzzers once failed on (tests/fuzz/regressions/<fuzzer>/) is replayed here on
// each test run, so a finding stays fixed without a fuzzing build.
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
juce::Array<juce::File> regressionInputs (const char* fuzzerName)
{
    return juce::File (GOUGE_FUZZ_REGRESSIONS_DIR)
        .getChildFile (fuzzerName)
        .findChildFiles (juce::File::findFiles, false);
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
        processor.setStateInformation (bytes.getData(), (int)bytes.getSize());
        for (auto* parameter : processor.getParameters())
            EXPECT_TRUE (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f) << parameter->getName (64);

        processor.setStateInformation (realState.getData(), (int)realState.getSize());
        EXPECT_FLOAT_EQ (gouge::test::parameterValue (processor, ParameterIds::amount), 17.0f);
    }
}
