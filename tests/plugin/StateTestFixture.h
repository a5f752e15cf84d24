#pragma once

#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace gouge::test
{
inline const char* const allIds[] = {
    ParameterIds::amount,   ParameterIds::scGain, ParameterIds::attack, ParameterIds::release,    ParameterIds::lowFreq,
    ParameterIds::highFreq, ParameterIds::smooth, ParameterIds::mix,    ParameterIds::outputTrim, ParameterIds::bypass};

inline std::vector<float> allValues (VornikGougeProcessor& processor)
{
    std::vector<float> values;
    for (const auto* id : allIds)
        values.push_back (parameterValue (processor, id));
    return values;
}

/** A state block in the framework's binary format around the given XML text. */
inline juce::MemoryBlock blockAround (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int)xmlText.getNumBytesAsUTF8());
    out << xmlText;
    out.writeByte (0);
    return block;
}

/** A processor with some parameters away from their defaults, and their values before the test. */
struct StateFixture : ::testing::Test
{
    void SetUp() override
    {
        setParameter (processor, ParameterIds::amount, 42.0f);
        setParameter (processor, ParameterIds::lowFreq, 5000.0f);
        setParameter (processor, ParameterIds::highFreq, 500.0f); // a legal crossed pair
        setParameter (processor, ParameterIds::bypass, 1.0f);
        before = allValues (processor);
    }

    void expectUnchanged (const char* what) { EXPECT_EQ (allValues (processor), before) << what; }

    VornikGougeProcessor processor;
    std::vector<float> before;
};
} // namespace gouge::test
