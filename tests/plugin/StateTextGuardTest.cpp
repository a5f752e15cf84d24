// The checks in front of the framework's XML parser: each refused shape once crashed, hung or
// slowed the parser, and a restore of it must leave every parameter as it was; the states we
// write must still pass.
#include "StateTestFixture.h"

#include "engine/StateTextGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace gouge::test;

namespace
{
struct GuardedRestore : StateFixture
{
};

bool isWellFormedUtf8 (std::string_view bytes)
{
    return StateTextGuard::isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (bytes.data()), (int)bytes.size());
}
} // namespace

TEST (StateTextGuard, Utf8IsCheckedAsStrictlyAsTheStandardAsks)
{
    struct Case
    {
        const char* what;
        std::string_view bytes;
        bool wellFormed;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII", "<PARAMETERS/>", true},
        {"two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", true},
        {"the largest code point", "\xf4\x8f\xbf\xbf", true},
        {"a lone continuation byte", "a\x80", false},
        {"a lead byte followed by a non-continuation byte", "\xc3(", false},
        {"a sequence cut by the end of the text", "\xe2\x82", false},
        {"an overlong two-byte form", "\xc0\xaf", false},
        {"an overlong three-byte form", "\xe0\x80\xaf", false},
        {"an overlong four-byte form", "\xf0\x80\x80\xaf", false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
        {"a lead byte no sequence has", "\xf5\x80\x80\x80", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (isWellFormedUtf8 (c.bytes), c.wellFormed) << c.what;
}

TEST (StateTextGuard, OnlyTheLeadingDeclarationMayBeAProcessingInstruction)
{
    const std::pair<std::string_view, bool> cases[] = {
        {"<PARAMETERS/>", false},
        {"<?xml version=\"1.0\"?><PARAMETERS/>", false},
        {" \r\n\t<?xml version=\"1.0\"?><PARAMETERS/>", false},
        {"x<?xml version=\"1.0\"?><PARAMETERS/>", true},
        {"<?xml version=\"1.0\"?><PARAMETERS><?x?></PARAMETERS>", true},
        {"<PARAMETERS><?x?></PARAMETERS>", true},
    };

    for (const auto& [text, refused] : cases)
        EXPECT_EQ (StateTextGuard::hasInstructionBeyondTheDeclaration (text), refused) << text;
}

TEST (StateTextGuard, BlockSizeTagAndAttributeLimits)
{
    const auto tags = [] (int count) { return blockAround (juce::String::repeatedString ("<a/>", count)); };
    const auto attributes = [] (int count)
    {
        juce::String text = "<a";
        for (int i = 0; i < count; ++i)
            text << " b" << i << "=\"\"";
        return blockAround (text + "/>");
    };
    const auto plausible = [] (const juce::MemoryBlock& block)
    { return StateTextGuard::isPlausibleStateBlock (block.getData(), (int)block.getSize()); };

    EXPECT_TRUE (plausible (tags (StateTextGuard::maxStateTags)));
    EXPECT_FALSE (plausible (tags (StateTextGuard::maxStateTags + 1)));
    EXPECT_TRUE (plausible (attributes (StateTextGuard::maxStateAttributes)));
    EXPECT_FALSE (plausible (attributes (StateTextGuard::maxStateAttributes + 1)));

    const auto header = blockAround ("<a/>");
    EXPECT_FALSE (StateTextGuard::isPlausibleStateBlock (header.getData(), 8)) << "a header alone";
    EXPECT_TRUE (StateTextGuard::isPlausibleStateBlock (header.getData(), 9));
    EXPECT_FALSE (StateTextGuard::isPlausibleStateBlock (nullptr, 100));

    juce::MemoryBlock largest = blockAround (juce::String::repeatedString (" ", StateTextGuard::maxStateBytes - 9));
    ASSERT_EQ ((int)largest.getSize(), StateTextGuard::maxStateBytes);
    EXPECT_TRUE (StateTextGuard::isPlausibleStateBlock (largest.getData(), (int)largest.getSize()));
    largest.append (" ", 1);
    EXPECT_FALSE (StateTextGuard::isPlausibleStateBlock (largest.getData(), (int)largest.getSize()));
}

TEST_F (GuardedRestore, OnlyClosedCharacterReferencesReachTheParser)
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
        processor.setStateInformation (block.getData(), (int)block.getSize());
        expectUnchanged (text);
    }

    const auto block = blockAround (
        R"(<PARAMETERS note="a &amp; b &LT;&gt;&quot;&apos;&#65;&#x42;"><PARAM id="mix" value="30"/></PARAMETERS>)");
    processor.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::mix), 30.0f);

    // The framework's reader takes the length the header states: an open reference right where a
    // shorter stated length ends the text is refused too.
    juce::MemoryBlock shortened;
    {
        juce::MemoryOutputStream out (shortened, false);
        out.writeInt (0x21324356);
        out.writeInt ((int)std::string_view ("<E>&#x").size());
        out << "<E>&#x41;</E>";
        out.writeByte (0);
    }
    setParameter (processor, ParameterIds::mix, 55.0f);
    before = allValues (processor);
    processor.setStateInformation (shortened.getData(), (int)shortened.getSize());
    expectUnchanged ("stated length ending inside a reference");
}

TEST_F (GuardedRestore, DeeplyNestedOrOversizedXmlIsRefusedWithoutExhaustingTheStack)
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
    processor.setStateInformation (deep.getData(), (int)deep.getSize());
    expectUnchanged ("deep nesting");

    juce::String huge = R"(<PARAMETERS><PARAM id="amount" value="1" pad=")";
    huge += juce::String::repeatedString ("x", StateTextGuard::maxStateBytes);
    huge += R"("/></PARAMETERS>)";
    const auto oversized = blockAround (huge);
    processor.setStateInformation (oversized.getData(), (int)oversized.getSize());
    expectUnchanged ("a block far larger than any state we write");
}

TEST_F (GuardedRestore, InvalidUtf8InAStateIsRefusedInsteadOfHangingTheParser)
{
    // Found by fuzzing: invalid UTF-8 inside an unterminated attribute sends the framework's
    // XML parser into an endless loop, which would freeze a host loading this project.
    static const unsigned char hangingState[] = {
        0x56, 0x43, 0x32, 0x21, 0xe3, 0x01, 0x00, 0x00, 0x3c, 0x3f, 0x78, 0x6d, 0x6c, 0x20, 0x76, 0x65, 0x72, 0x73,
        0x69, 0x6f, 0x6e, 0x3d, 0x22, 0x31, 0x2e, 0x30, 0x22, 0x20, 0x65, 0x6e, 0x63, 0x6f, 0x64, 0x69, 0x6e, 0x67,
        0x3d, 0x22, 0x55, 0x54, 0x46, 0x2d, 0x38, 0x22, 0x3f, 0x3e, 0x20, 0x3c, 0x50, 0x41, 0x52, 0x41, 0x45, 0x4d,
        0x54, 0x45, 0x52, 0x53, 0x3e, 0x3c, 0x50, 0x41, 0x52, 0x41, 0x4d, 0x20, 0x69, 0x64, 0x3d, 0x22, 0x61, 0x6d,
        0x6f, 0x75, 0x6e, 0x74, 0x22, 0x50, 0x41, 0x52, 0x41, 0x4d, 0x20, 0x69, 0x64, 0x3d, 0x22, 0x6f, 0x75, 0x74,
        0x70, 0x75, 0x74, 0x54, 0x72, 0x69, 0x6d, 0x22, 0x20, 0x76, 0x61, 0x6c, 0x75, 0x65, 0x3d, 0x22, 0x2d, 0x31,
        0x36, 0x2e, 0x31, 0x30, 0x30, 0x30, 0x30, 0x30, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
        0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
        0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
        0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xc4,
        0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
        0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
        0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3, 0xf3,
        0xf3, 0xf3, 0x3c, 0x3f, 0x78, 0x6d, 0x6c, 0x20, 0x76, 0x65, 0x72, 0x73, 0x69, 0x6f, 0x6e, 0x3d, 0x22, 0x31,
        0x2e, 0x30, 0x22, 0x20, 0x65, 0x6e, 0x63, 0x6f, 0x64, 0x69, 0x6e, 0x67, 0x3d, 0x22, 0x55, 0x54, 0x46, 0x2d,
        0x38, 0x22, 0x3f, 0x3e, 0xf3, 0xf3, 0xf3, 0x33, 0x38, 0x31, 0x34, 0x36, 0x39, 0x37, 0x33, 0x22, 0x2f, 0x3e,
        0x3c, 0x50, 0x41, 0x52, 0x41, 0x4d, 0x20, 0x69, 0x64, 0x3d, 0x22, 0x72, 0x65, 0x6c, 0x65, 0x61, 0x73, 0x65,
        0x22, 0x20, 0x76, 0x61, 0x6c, 0x75, 0x65, 0x3d, 0x22, 0x31, 0x35, 0x37, 0x2e, 0x30, 0x22, 0x2f, 0x3e, 0x3c,
        0x50, 0x41, 0x52, 0x41, 0x4d, 0x20, 0x69, 0x64, 0x3d, 0x22, 0x73, 0x63, 0x47, 0x61, 0x69, 0x6e, 0x22, 0x20,
        0x76, 0x41, 0x52, 0x41, 0x4d, 0x20, 0x69, 0x64, 0x3d, 0x22, 0x61, 0x6d, 0x6f, 0x75, 0x6e, 0x74, 0x22, 0x50,
        0x41, 0x52, 0x41, 0x4d, 0x20, 0x69, 0x64, 0x3d, 0x22, 0x6f, 0x75, 0x74, 0x70, 0x75, 0x74, 0x54, 0x72, 0x69,
        0x6d, 0x22, 0x20, 0x76, 0x61, 0x6c, 0x75, 0x65, 0x3d, 0x22, 0x2d, 0x31, 0x36, 0x2e, 0x31, 0x30, 0x30, 0x30,
        0x30, 0x30, 0x33, 0x38, 0x31, 0x34, 0x36, 0x39, 0x37, 0x33, 0x22, 0x2f, 0x3e, 0x3c, 0x50, 0x41, 0x52, 0x41,
        0x4d, 0x20, 0x69, 0x64, 0x3d, 0x22, 0x72, 0x39, 0x31, 0x22, 0x2f, 0x3e, 0x3c, 0x2f, 0x50, 0x41, 0x52, 0x41,
        0x4d, 0x45, 0x54, 0x45, 0x52, 0x53, 0x3e, 0x00,
    };

    // Run on this thread: a hang here is caught by the test runner's timeout.
    processor.setStateInformation (hangingState, (int)sizeof (hangingState));
    expectUnchanged ("a state with invalid UTF-8");
}

TEST_F (GuardedRestore, AProcessingInstructionInsideAnElementIsRefusedInsteadOfHangingTheParser)
{
    // Found by fuzzing: the framework's XML parser skips "<?...?>" as white space, rolls back
    // before it to read the text that follows, and so loops forever on well-formed UTF-8.
    const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const char* const shapes[] = {"<PARAMETERS><?x?>0</PARAMETERS>",
                                  "<PARAMETERS><PARAM id=\"amount\" value=\"5.0\"/> <?xml?>text</PARAMETERS>",
                                  "<?x?><PARAMETERS><PARAM id=\"amount\" value=\"5.0\"/></PARAMETERS>"};

    for (const auto* shape : shapes)
    {
        const auto block = blockAround (declaration + shape);
        processor.setStateInformation (block.getData(), (int)block.getSize());
        expectUnchanged (shape);
    }

    // The declaration alone, as every state we write begins, is still read.
    const auto plain = blockAround (declaration + "<PARAMETERS><PARAM id=\"amount\" value=\"5.0\"/></PARAMETERS>");
    processor.setStateInformation (plain.getData(), (int)plain.getSize());
    EXPECT_FLOAT_EQ (parameterValue (processor, ParameterIds::amount), 5.0f);
}

TEST_F (GuardedRestore, RestoringHostileShapesUnder64KiBStaysCheap)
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

    for (const auto& text : {manyAttributes, deep})
    {
        const auto block = blockAround (text);
        ASSERT_LT (block.getSize(), 65536u);
        processor.setStateInformation (block.getData(), (int)block.getSize());
        expectUnchanged ("a hostile shape");
    }
}
