#include "engine/ParameterIds.h"
#include "engine/VornikGougeProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorParameters, FreshProcessorReportsTheDefaults)
{
    VornikGougeProcessor processor;
    const std::pair<const char*, float> expected[] = {
        { ParameterIds::amount, 60.0f },    { ParameterIds::scGain, 0.0f },    { ParameterIds::attack, 8.0f },
        { ParameterIds::release, 150.0f },  { ParameterIds::lowFreq, 20.0f },  { ParameterIds::highFreq, 20000.0f },
        { ParameterIds::smooth, 25.0f },    { ParameterIds::mix, 100.0f },     { ParameterIds::outputTrim, 0.0f },
        { ParameterIds::bypass, 0.0f },
    };
    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (id)->load(), value) << id;
}
