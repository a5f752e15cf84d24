// The value texts per format: the processor the CLAP wrapper makes shows the unit in the text (CLAP
// has no unit field), every other processor shows the number alone beside its label, as before.
#include "engine/ParameterTable.h"
#include "engine/VornikGougeProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/** A processor made the way the CLAP wrapper makes it (clap_properties::building_clap set around it). */
std::unique_ptr<VornikGougeProcessor> makeAsTheClapWrapperDoes()
{
    clap_juce_extensions::clap_properties::building_clap = true;
    auto processor = std::make_unique<VornikGougeProcessor>();
    clap_juce_extensions::clap_properties::building_clap = false;
    return processor;
}

TEST (ParameterTexts, TheClapsCarryTheUnitAndTheOtherFormatsKeepTheNumberAlone)
{
    VornikGougeProcessor plain;
    const auto clap = makeAsTheClapWrapperDoes();
    ASSERT_FALSE (plain.is_clap);
    ASSERT_TRUE (clap->is_clap);

    for (const auto& described : gouge::parameterTable)
    {
        SCOPED_TRACE (described.id);
        auto* plainParameter = plain.parameters.getParameter (described.id);
        auto* clapParameter = clap->parameters.getParameter (described.id);
        EXPECT_EQ (plainParameter->getLabel(), juce::String (described.unit));

        for (const float normalised : {0.0f, 0.001f, 0.25f, 0.333f, 0.5f, 0.77f, 1.0f})
        {
            const auto number = plainParameter->getText (normalised, 0);
            // The number alone, with the decimals of the step ("60.0", "150"): digits, sign and point only.
            EXPECT_TRUE (number.containsOnly ("-0123456789.") || described.isSwitch) << number;
            const auto expected =
                juce::String (described.unit).isEmpty() ? number : number + " " + juce::String (described.unit);
            EXPECT_EQ (clapParameter->getText (normalised, 0), expected);
            // Both read back to the same value.
            EXPECT_FLOAT_EQ (clapParameter->getValueForText (expected), plainParameter->getValueForText (number));
        }
    }
}

TEST (ParameterTexts, AShortenedClapTextKeepsItsStart)
{
    const auto clap = makeAsTheClapWrapperDoes();
    auto* release = clap->parameters.getParameter ("release");
    EXPECT_EQ (release->getText (release->convertTo0to1 (150.0f), 0), "150 ms");
    EXPECT_EQ (release->getText (release->convertTo0to1 (150.0f), 5), "150 m");
}
} // namespace
