#include "StateTestFixture.h"
#include "engine/StateTextGuard.h"

#include <gtest/gtest.h>

#include <random>

using namespace gouge::test;

TEST_F (StateFixture, RoundTripRestoresEveryParameter)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    ASSERT_GT (saved.getSize(), 9u);
    EXPECT_EQ (saved.toString().substring (0, 4), "VC2!");
    EXPECT_EQ ((size_t)juce::ByteOrder::littleEndianInt (static_cast<const char*> (saved.getData()) + 4),
               saved.getSize() - 9);

    VornikGougeProcessor restored;
    restored.setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_EQ (allValues (restored), before);
    EXPECT_FLOAT_EQ (parameterValue (restored, ParameterIds::lowFreq), 5000.0f);
    EXPECT_FLOAT_EQ (parameterValue (restored, ParameterIds::highFreq), 500.0f);
}

TEST_F (StateFixture, StateIsThePARAMETERSTreeWithOneChildPerParameter)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getNumChildElements(), 10);
    const auto* amount = xml->getChildByAttribute ("id", "amount");
    ASSERT_NE (amount, nullptr);
    EXPECT_TRUE (amount->hasTagName ("PARAM"));
    EXPECT_FLOAT_EQ ((float)amount->getDoubleAttribute ("value"), 42.0f) << "values are stored in their own units";
}

TEST_F (StateFixture, ForeignRootWithKnownChildrenSetsThoseAndKeepsTheRest)
{
    const auto block = blockAround (R"(<OTHER><PARAM id="mix" value="30"/><PARAM id="scGain" value="-6"/></OTHER>)");
    processor.setStateInformation (block.getData(), (int)block.getSize());

    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::mix), 30.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::scGain), -6.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::bypass), 1.0f) << "a state without bypass leaves it";
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::amount), 42.0f);
}

TEST_F (StateFixture, AValueThatIsNotAFiniteNumberLeavesItsParameterAsItIs)
{
    // The framework's range clamp lets NaN through: such a value once left bypass at NaN.
    const char* const badValues[] = {"nan", "-nan", "nan1.0", "inf", "-inf", "1e999"};

    for (const auto* bad : badValues)
    {
        for (const auto* id : {ParameterIds::bypass, ParameterIds::amount, ParameterIds::lowFreq})
        {
            const juce::String badParam = juce::String (R"(<PARAM id=")") + id + R"(" value=")" + bad + R"("/>)";
            const juce::String goodParam = juce::String (R"(<PARAM id=")") + id + R"(" value="1"/>)";

            // Alone, and after a good one for the same parameter (the framework takes the last of two).
            for (const auto& params : {badParam, goodParam + badParam})
            {
                const auto block =
                    blockAround (R"(<PARAMETERS><PARAM id="mix" value="30"/>)" + params + "</PARAMETERS>");
                setParameter (processor, ParameterIds::mix, 100.0f);
                const auto valueBefore = parameterValue (processor, id);
                processor.setStateInformation (block.getData(), (int)block.getSize());

                EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::mix), 30.0f) << params;
                EXPECT_EQ (parameterValue (processor, id), valueBefore) << params;

                for (auto* parameter : processor.getParameters())
                    EXPECT_TRUE (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f) << params;
            }
        }
    }
}

TEST_F (StateFixture, RejectedBlocksChangeNothing)
{
    juce::MemoryBlock good;
    processor.getStateInformation (good);
    const auto* goodBytes = static_cast<const char*> (good.getData());

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    std::vector<Case> cases;
    cases.push_back ({"empty", {}});
    cases.push_back ({"eight bytes", juce::MemoryBlock (goodBytes, 8)});
    cases.push_back ({"bad magic", blockAround (R"(<PARAMETERS><PARAM id="amount" value="1"/></PARAMETERS>)")});
    static_cast<char*> (cases.back().block.getData())[0] = 'X';
    cases.push_back ({"zero length", blockAround (R"(<PARAMETERS><PARAM id="amount" value="1"/></PARAMETERS>)")});
    juce::ByteOrder::littleEndianInt (cases.back().block.getData()); // keep the type happy
    std::memset (static_cast<char*> (cases.back().block.getData()) + 4, 0, 4);
    cases.push_back ({"negative length", blockAround (R"(<PARAMETERS><PARAM id="amount" value="1"/></PARAMETERS>)")});
    std::memset (static_cast<char*> (cases.back().block.getData()) + 4, 0xff, 4);
    cases.push_back ({"not XML", blockAround ("amount=1 mix=2")});
    cases.push_back ({"unclosed XML", blockAround (R"(<PARAMETERS><PARAM id="amount" value="1")")});
    cases.push_back ({"truncated", juce::MemoryBlock (goodBytes, good.getSize() / 2)});
    cases.push_back ({"another plug-in's", blockAround (R"(<SYNTH><PARAM id="cutoff" value="3"/></SYNTH>)")});
    cases.push_back ({"ours, padded past the largest state", good});
    cases.back().block.setSize (good.getSize() + (size_t)StateTextGuard::maxStateBytes, true);

    for (const auto& c : cases)
    {
        EXPECT_FALSE (processor.restoreState (c.block.getData(), (int)c.block.getSize())) << c.what;
        expectUnchanged (c.what);
    }
}

TEST_F (StateFixture, StatesOfOursSayTheyLoaded)
{
    VornikGougeProcessor source;
    setParameter (source, ParameterIds::release, 400.0f);
    juce::MemoryBlock full;
    source.getStateInformation (full);

    const juce::MemoryBlock cases[] = {
        full, blockAround (R"(<PARAMETERS><PARAM id="mix" value="30"/></PARAMETERS>)"),
        blockAround (R"(<OTHER><PARAM id="mix" value="30"/><PARAM id="cutoff" value="3"/></OTHER>)")};
    for (const auto& block : cases)
        EXPECT_TRUE (processor.restoreState (block.getData(), (int)block.getSize())) << block.toString();

    EXPECT_GE (processor.getLargestStateSize(), (size_t)StateTextGuard::maxStateBytes);
}

TEST_F (StateFixture, TruncationsAndGarbageOfEveryLengthNeverCrashOrChangeValuesWrongly)
{
    juce::MemoryBlock good;
    processor.getStateInformation (good);
    VornikGougeProcessor source;
    setParameter (source, ParameterIds::amount, 77.0f);
    juce::MemoryBlock other;
    source.getStateInformation (other);

    // Every truncation of a real state: either ignored or a prefix that parses, so each parameter holds
    // its value from before or the one the state carries, never anything else.
    const auto fromSource = allValues (source);
    for (size_t length = 0; length < other.getSize(); ++length)
    {
        processor.setStateInformation (other.getData(), (int)length);
        const auto values = allValues (processor);
        for (size_t index = 0; index < values.size(); ++index)
            ASSERT_TRUE (values[index] == before[index] || values[index] == fromSource[index])
                << gouge::parameterTable[index].id << " = " << values[index] << " after a truncation to " << length;
    }

    // Garbage never parses: from the good state on, every parameter keeps its value through each block.
    processor.setStateInformation (good.getData(), (int)good.getSize());
    ASSERT_EQ (allValues (processor), before);

    std::mt19937 random (1234);
    for (int length = 0; length < 400; ++length)
    {
        for (int trial = 0; trial < 8; ++trial)
        {
            juce::MemoryBlock garbage ((size_t)length);
            for (size_t i = 0; i < garbage.getSize(); ++i)
                garbage[i] = (char)(random() & 0xff);
            if (trial % 2 == 1 && length >= 8) // valid header, garbage body
            {
                std::memcpy (garbage.getData(), "VC2!", 4);
                const int bodyLength = length - 9;
                std::memcpy (static_cast<char*> (garbage.getData()) + 4, &bodyLength, 4);
            }
            processor.setStateInformation (garbage.getData(), (int)garbage.getSize());
            ASSERT_EQ (allValues (processor), before) << length << " bytes of garbage, trial " << trial;
        }
    }

    processor.setStateInformation (good.getData(), (int)good.getSize());
    expectUnchanged ("a good state after the garbage");
}
