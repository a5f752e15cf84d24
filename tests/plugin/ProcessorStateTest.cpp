#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <random>

using namespace gouge::test;

namespace
{
std::vector<float> allValues (VornikGougeProcessor& processor)
{
    std::vector<float> values;
    for (const auto& description : gouge::parameterTable)
        values.push_back (parameterValue (processor, description.id));
    return values;
}

/** A state block in the framework's binary format around the given XML text. */
juce::MemoryBlock blockAround (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out << xmlText;
    out.writeByte (0);
    return block;
}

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

    void expectUnchanged (const char* what)
    {
        EXPECT_EQ (allValues (processor), before) << what;
    }

    VornikGougeProcessor processor;
    std::vector<float> before;
};
} // namespace

TEST_F (StateFixture, RoundTripRestoresEveryParameter)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    ASSERT_GT (saved.getSize(), 9u);
    EXPECT_EQ (saved.toString().substring (0, 4), "VC2!");
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (saved.getData()) + 4), saved.getSize() - 9);

    VornikGougeProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (allValues (restored), before);
    EXPECT_FLOAT_EQ (parameterValue (restored, ParameterIds::lowFreq), 5000.0f);
    EXPECT_FLOAT_EQ (parameterValue (restored, ParameterIds::highFreq), 500.0f);
}

TEST_F (StateFixture, StateIsThePARAMETERSTreeWithOneChildPerParameter)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getNumChildElements(), 10);
    const auto* amount = xml->getChildByAttribute ("id", "amount");
    ASSERT_NE (amount, nullptr);
    EXPECT_TRUE (amount->hasTagName ("PARAM"));
    EXPECT_FLOAT_EQ ((float) amount->getDoubleAttribute ("value"), 42.0f) << "values are stored in their own units";
}

TEST_F (StateFixture, ForeignRootWithKnownChildrenSetsThoseAndKeepsTheRest)
{
    const auto block = blockAround (R"(<OTHER><PARAM id="mix" value="30"/><PARAM id="scGain" value="-6"/></OTHER>)");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::mix), 30.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::scGain), -6.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::bypass), 1.0f) << "a state without bypass leaves it";
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::amount), 42.0f);
}

TEST_F (StateFixture, AValueThatIsNotAFiniteNumberLeavesItsParameterAsItIs)
{
    // The framework's range clamp lets NaN through: such a value once left bypass at NaN.
    const char* const badValues[] = { "nan", "-nan", "nan1.0", "inf", "-inf", "1e999" };

    for (const auto* bad : badValues)
    {
        for (const auto* id : { ParameterIds::bypass, ParameterIds::amount, ParameterIds::lowFreq })
        {
            const juce::String badParam = juce::String (R"(<PARAM id=")") + id + R"(" value=")" + bad + R"("/>)";
            const juce::String goodParam = juce::String (R"(<PARAM id=")") + id + R"(" value="1"/>)";

            // Alone, and after a good one for the same parameter (the framework takes the last of two).
            for (const auto& params : { badParam, goodParam + badParam })
            {
                const auto block = blockAround (R"(<PARAMETERS><PARAM id="mix" value="30"/>)" + params + "</PARAMETERS>");
                setParameter (processor, ParameterIds::mix, 100.0f);
                const auto valueBefore = parameterValue (processor, id);
                processor.setStateInformation (block.getData(), (int) block.getSize());

                EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::mix), 30.0f) << params;
                EXPECT_EQ (parameterValue (processor, id), valueBefore) << params;

                for (auto* parameter : processor.getParameters())
                    EXPECT_TRUE (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f) << params;
            }
        }
    }
}

TEST_F (StateFixture, OnlyClosedCharacterReferencesReachTheParser)
{
    // An open hexadecimal reference at the end of the text made the framework's parser read past
    // the text's end (found by the state fuzzer); a state with any '&' the framework would not write
    // is refused, one with proper references restores.
    const char* const refused[] = {
        R"(<PARAMETERS><PARAM id="mix" value="30"/></PARAMETERS>&#x)",
        R"(<PARAMETERS><PARAM id="mix" value="30"/>&#x41</PARAMETERS>)",
        R"(<PARAMETERS><PARAM id="mix" value="30"/>&#</PARAMETERS>)",
        R"(<PARAMETERS><PARAM id="mix" value="30"/>&#x123456789;</PARAMETERS>)",
        R"(<PARAMETERS><PARAM id="mix" value="30"/>&nbsp;</PARAMETERS>)",
        R"(<PARAMETERS><PARAM id="mix" value="30"/>&</PARAMETERS>)",
        R"(<PARAMETERS><PARAM id="mix" value="30&am"/></PARAMETERS>)",
    };

    for (const auto* text : refused)
    {
        const auto block = blockAround (text);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        expectUnchanged (text);
    }

    const auto block = blockAround (R"(<PARAMETERS note="a &amp; b &LT;&gt;&quot;&apos;&#65;&#x42;"><PARAM id="mix" value="30"/></PARAMETERS>)");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::mix), 30.0f);

    // The framework's reader takes the length the header states: an open reference right where a
    // shorter stated length ends the text is refused too.
    juce::MemoryBlock shortened;
    {
        juce::MemoryOutputStream out (shortened, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) std::string_view ("<E>&#x").size());
        out << "<E>&#x41;</E>";
        out.writeByte (0);
    }
    setParameter (processor, ParameterIds::mix, 55.0f);
    before = allValues (processor);
    processor.setStateInformation (shortened.getData(), (int) shortened.getSize());
    expectUnchanged ("stated length ending inside a reference");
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
    cases.push_back ({ "empty", {} });
    cases.push_back ({ "eight bytes", juce::MemoryBlock (goodBytes, 8) });
    cases.push_back ({ "bad magic", blockAround (R"(<PARAMETERS><PARAM id="amount" value="1"/></PARAMETERS>)") });
    static_cast<char*> (cases.back().block.getData())[0] = 'X';
    cases.push_back ({ "zero length", blockAround (R"(<PARAMETERS><PARAM id="amount" value="1"/></PARAMETERS>)") });
    juce::ByteOrder::littleEndianInt (cases.back().block.getData()); // keep the type happy
    std::memset (static_cast<char*> (cases.back().block.getData()) + 4, 0, 4);
    cases.push_back ({ "negative length", blockAround (R"(<PARAMETERS><PARAM id="amount" value="1"/></PARAMETERS>)") });
    std::memset (static_cast<char*> (cases.back().block.getData()) + 4, 0xff, 4);
    cases.push_back ({ "not XML", blockAround ("amount=1 mix=2") });
    cases.push_back ({ "unclosed XML", blockAround (R"(<PARAMETERS><PARAM id="amount" value="1")") });

    for (const auto& c : cases)
    {
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        expectUnchanged (c.what);
    }
}

TEST_F (StateFixture, TruncationsAndGarbageOfEveryLengthNeverCrashOrChangeValuesWrongly)
{
    juce::MemoryBlock good;
    processor.getStateInformation (good);
    VornikGougeProcessor source;
    setParameter (source, ParameterIds::amount, 77.0f);
    juce::MemoryBlock other;
    source.getStateInformation (other);

    // Every truncation of a real state: either ignored or a prefix that parses.
    for (size_t length = 0; length < other.getSize(); ++length)
    {
        processor.setStateInformation (other.getData(), (int) length);
        for (const auto& description : gouge::parameterTable)
        {
            const float value = parameterValue (processor, description.id);
            ASSERT_TRUE (std::isfinite (value)) << length;
        }
    }

    std::mt19937 random (1234);
    for (int length = 0; length < 400; ++length)
    {
        for (int trial = 0; trial < 8; ++trial)
        {
            juce::MemoryBlock garbage ((size_t) length);
            for (size_t i = 0; i < garbage.getSize(); ++i)
                garbage[i] = (char) (random() & 0xff);
            if (trial % 2 == 1 && length >= 8) // valid header, garbage body
            {
                std::memcpy (garbage.getData(), "VC2!", 4);
                const int bodyLength = length - 9;
                std::memcpy (static_cast<char*> (garbage.getData()) + 4, &bodyLength, 4);
            }
            processor.setStateInformation (garbage.getData(), (int) garbage.getSize());
        }
    }

    processor.setStateInformation (good.getData(), (int) good.getSize());
    expectUnchanged ("a good state after the garbage");
}

TEST_F (StateFixture, DeeplyNestedOrOversizedXmlIsRefusedWithoutExhaustingTheStack)
{
    // Nested far deeper than a thread's stack allows the parser to recurse, yet under the size limit:
    // without the tag limit this block crashes the framework's parser.
    constexpr int depth = 100000;
    juce::MemoryOutputStream text;
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    text << R"(<PARAM id="amount" value="1"/>)";
    for (int i = 0; i < depth; ++i)
        text << "</a>";
    const auto deep = blockAround (text.toString());
    processor.setStateInformation (deep.getData(), (int) deep.getSize());
    expectUnchanged ("deep nesting");

    juce::String huge = R"(<PARAMETERS><PARAM id="amount" value="1" pad=")";
    huge += juce::String::repeatedString ("x", VornikGougeProcessor::maxStateBytes);
    huge += R"("/></PARAMETERS>)";
    const auto oversized = blockAround (huge);
    processor.setStateInformation (oversized.getData(), (int) oversized.getSize());
    expectUnchanged ("a block far larger than any state we write");
}

TEST_F (StateFixture, InvalidUtf8InAStateIsRefusedInsteadOfHangingTheParser)
{
    // Found by fuzzing: invalid UTF-8 inside an unterminated attribute sends the framework's
    // XML parser into an endless loop, which would freeze a host loading this project.
    static const unsigned char hangingState[] = {
    0x56, 0x43, 0x32, 0x21, 0xe3, 0x01, 0x00, 0x00, 0x3c, 0x3f, 0x78, 0x6d, 0x6c, 0x20, 0x76, 0x65,
    0x72, 0x73, 0x69, 0x6f, 0x6e, 0x3d, 0x22, 0x31, 0x2e, 0x30, 0x22, 0x20, 0x65, 0x6e, 0x63, 0x6f,
    0x64, 0x69, 0x6e, 0x67, 0x3d, 0x22, 0x55, 0x54, 0x46, 0x2d, 0x38, 0x22, 0x3f, 0x3e, 0x20, 0x3c,
    0x50, 0x41, 0x52, 0x41, 0x45, 0x4d, 0x54, 0x45, 0x52, 0x53, 0x3e, 0x3c, 0x50, 0x41, 0x52, 0x41,
    0x4d, 0x20, 0x69, 0x64, 0x3d, 0x22, 0x61, 0x6d, 0x6f, 0x75, 0x6e, 0x74, 0x22, 0x50, 0x41, 0x52,
    0x41, 0x4d, 0x20, 0x69, 0x64, 0x3d, 0x22, 0x6f, 0x75, 0x74, 0x70, 0x75, 0x74, 0x54, 0x72, 0x69,
    0x6d, 0x22, 0x20, 0x76, 0x61, 0x6c, 0x75, 0x65, 0x3d, 0x22, 0x2d, 0x31, 0x36, 0x2e, 0x31, 0x30,
    0x30, 0x30, 0x30, 0x30, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
    0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
    0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
    0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
    0xf3, 0xf3, 0xf3, 0xc4, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
    0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
    0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
    0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0x3c, 0x3f, 0x78, 0x6d,
    0x6c, 0x20, 0x76, 0x65, 0x72, 0x73, 0x69, 0x6f, 0x6e, 0x3d, 0x22, 0x31, 0x2e, 0x30, 0x22, 0x20,
    0x65, 0x6e, 0x63, 0x6f, 0x64, 0x69, 0x6e, 0x67, 0x3d, 0x22, 0x55, 0x54, 0x46, 0x2d, 0x38, 0x22,
    0x3f, 0x3e, 0xf3, 0xf3, 0xf3, 0x33, 0x38, 0x31, 0x34, 0x36, 0x39, 0x37, 0x33, 0x22, 0x2f, 0x3e,
    0x3c, 0x50, 0x41, 0x52, 0x41, 0x4d, 0x20, 0x69, 0x64, 0x3d, 0x22, 0x72, 0x65, 0x6c, 0x65, 0x61,
    0x73, 0x65, 0x22, 0x20, 0x76, 0x61, 0x6c, 0x75, 0x65, 0x3d, 0x22, 0x31, 0x35, 0x37, 0x2e, 0x30,
    0x22, 0x2f, 0x3e, 0x3c, 0x50, 0x41, 0x52, 0x41, 0x4d, 0x20, 0x69, 0x64, 0x3d, 0x22, 0x73, 0x63,
    0x47, 0x61, 0x69, 0x6e, 0x22, 0x20, 0x76, 0x41, 0x52, 0x41, 0x4d, 0x20, 0x69, 0x64, 0x3d, 0x22,
    0x61, 0x6d, 0x6f, 0x75, 0x6e, 0x74, 0x22, 0x50, 0x41, 0x52, 0x41, 0x4d, 0x20, 0x69, 0x64, 0x3d,
    0x22, 0x6f, 0x75, 0x74, 0x70, 0x75, 0x74, 0x54, 0x72, 0x69, 0x6d, 0x22, 0x20, 0x76, 0x61, 0x6c,
    0x75, 0x65, 0x3d, 0x22, 0x2d, 0x31, 0x36, 0x2e, 0x31, 0x30, 0x30, 0x30, 0x30, 0x30, 0x33, 0x38,
    0x31, 0x34, 0x36, 0x39, 0x37, 0x33, 0x22, 0x2f, 0x3e, 0x3c, 0x50, 0x41, 0x52, 0x41, 0x4d, 0x20,
    0x69, 0x64, 0x3d, 0x22, 0x72, 0x39, 0x31, 0x22, 0x2f, 0x3e, 0x3c, 0x2f, 0x50, 0x41, 0x52, 0x41,
    0x4d, 0x45, 0x54, 0x45, 0x52, 0x53, 0x3e, 0x00,
    };

    // Run on this thread: a hang here is caught by the test runner's timeout.
    processor.setStateInformation (hangingState, (int) sizeof (hangingState));
    expectUnchanged ("a state with invalid UTF-8");
}

TEST_F (StateFixture, AProcessingInstructionInsideAnElementIsRefusedInsteadOfHangingTheParser)
{
    // Found by fuzzing: the framework's XML parser skips "<?...?>" as white space, rolls back
    // before it to read the text that follows, and so loops forever on well-formed UTF-8.
    const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const char* const shapes[] = { "<PARAMETERS><?x?>0</PARAMETERS>",
                                   "<PARAMETERS><PARAM id=\"amount\" value=\"5.0\"/> <?xml?>text</PARAMETERS>",
                                   "<?x?><PARAMETERS><PARAM id=\"amount\" value=\"5.0\"/></PARAMETERS>" };

    for (const auto* shape : shapes)
    {
        const auto block = blockAround (declaration + shape);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        expectUnchanged (shape);
    }

    // The declaration alone, as every state we write begins, is still read.
    const auto plain = blockAround (declaration + "<PARAMETERS><PARAM id=\"amount\" value=\"5.0\"/></PARAMETERS>");
    processor.setStateInformation (plain.getData(), (int) plain.getSize());
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::amount), 5.0f);
}

TEST_F (StateFixture, RestoringHostileShapesUnder64KiBStaysCheap)
{
    // Parse time grows faster than the size with nesting depth and attribute count;
    // shapes far beyond any state we write are refused before parsing.
    juce::String manyAttributes = "<PARAMETERS><PARAM id=\"amount\" value=\"1\"";
    for (int i = 0; i < 4000; ++i)
        manyAttributes << " a" << i << "=\"1\"";
    manyAttributes << "/></PARAMETERS>";

    juce::String deep;
    for (int i = 0; i < 255; ++i)
        deep << "<a>";
    deep << "<PARAM id=\"amount\" value=\"1\"/>";
    for (int i = 0; i < 255; ++i)
        deep << "</a>";

    for (const auto& text : { manyAttributes, deep })
    {
        const auto block = blockAround (text);
        ASSERT_LT (block.getSize(), 65536u);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        expectUnchanged ("a hostile shape");
    }
}
