// A host that sends what no host should: parameter values that are no number or lie outside the
// range the plug-in advertises, stored states that are not the plug-in's, ports connected to null
// after they were connected. Each row says what the plug-in must do; each runs in its own process
// (CTest runs every case alone), so a crash fails its row.
#include "Lv2TestSupport.h"

#include "engine/ParameterIds.h"
#include "engine/ParameterTable.h"
#include "support/MisbehavingHostSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace gouge::lv2test
{
namespace
{
constexpr double rate = 48000.0;
constexpr uint32_t blockLength = 256;
constexpr size_t numBlocks = 24;
constexpr size_t misbehavesAt = 8; // the block before which the host misbehaves
const auto quietNaN = std::numeric_limits<float>::quiet_NaN();
const auto infinity = std::numeric_limits<float>::infinity();

const BassAndKicks& getInputs()
{
    static const BassAndKicks inputs (rate, numBlocks * blockLength);
    return inputs;
}

/** The host's own memory: the audio port buffers and what a row connects besides them. */
struct HostBuffers
{
    Stereo input{blockLength}, sidechain{blockLength}, output{blockLength};
    float enabled = 1.0f, freeWheeling = 0.0f, latency = 0.0f;
    std::vector<uint64_t> notification = std::vector<uint64_t> (1024); // an atom output of the host's own
};

/** What a host does before a block, after it has filled its input buffers. */
using HostStep = std::function<void (Lv2Instance&, HostBuffers&, size_t block)>;

struct Session
{
    Stereo output{numBlocks * blockLength};              // quiet NaN where the plug-in wrote nothing
    std::vector<std::pair<std::string, float>> reported; // every patch:Set on the notification output
    std::vector<StoredValue> savedState;                 // stored after the last block
};

/** One instance run over the bass and kicks in blocks, every port connected once before activate;
    the host's output buffers are filled with quiet NaN before each block. */
Session playSession (const HostStep& hostStep)
{
    Lv2Instance instance (getBundle(), {rate, (int32_t)blockLength});
    if (! instance.isValid())
        throw std::runtime_error ("the plug-in refused a well-behaved host");

    HostBuffers buffers;
    instance.connect ("input_l", buffers.input.left.data());
    instance.connect ("input_r", buffers.input.right.data());
    instance.connect ("sidechain_l", buffers.sidechain.left.data());
    instance.connect ("sidechain_r", buffers.sidechain.right.data());
    instance.connect ("output_l", buffers.output.left.data());
    instance.connect ("output_r", buffers.output.right.data());
    instance.connectAtomPorts();
    instance.activate();

    Session session;
    const auto& inputs = getInputs();
    for (size_t block = 0; block < numBlocks; ++block)
    {
        const auto start = (long)(block * blockLength);
        for (int channel = 0; channel < 2; ++channel)
        {
            std::copy_n (inputs.bass.channel (channel).begin() + start, blockLength,
                         buffers.input.channel (channel).begin());
            std::copy_n (inputs.kicks.channel (channel).begin() + start, blockLength,
                         buffers.sidechain.channel (channel).begin());
            std::fill (buffers.output.channel (channel).begin(), buffers.output.channel (channel).end(), quietNaN);
        }

        if (hostStep)
            hostStep (instance, buffers, block);

        instance.run (blockLength);

        for (int channel = 0; channel < 2; ++channel)
            std::copy (buffers.output.channel (channel).begin(), buffers.output.channel (channel).end(),
                       session.output.channel (channel).begin() + start);
        const auto reported = instance.readReportedParameters();
        session.reported.insert (session.reported.end(), reported.begin(), reported.end());
    }

    session.savedState = instance.storeValues();
    return session;
}

HostStep sendingAt (size_t block, ParameterValue parameter)
{
    return [block, parameter] (Lv2Instance& instance, HostBuffers&, size_t now)
    {
        if (now == block)
            instance.setParameter (parameter.id, parameter.value);
    };
}

/** The XML text of the processor's state in the stored value (JUCE's base64 of a "VC2!" block). */
std::string decodeState (const std::vector<StoredValue>& savedState)
{
    for (const auto& value : savedState)
        if (value.type == LV2_ATOM__String)
        {
            juce::MemoryBlock block;
            block.fromBase64Encoding (juce::String::fromUTF8 ((const char*)value.body.data(), (int)value.body.size()));
            if (const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize()))
                return xml->toString().toStdString();
        }

    throw std::runtime_error ("the stored state holds no state of the processor");
}

//==============================================================================
// Parameter values by patch:Set that no host should send: ignored, as if they never came. A value
// at a range's end, or a rounding step past it, is the host's word.
struct WildValueCase
{
    const char* name;
    ParameterValue sent;
    std::optional<float> takenAs; // none: ignored
};

const WildValueCase wildValueCases[]{
    {"AmountNaN", {ParameterIds::amount, quietNaN}, {}},
    {"AmountPlusInfinity", {ParameterIds::amount, infinity}, {}},
    {"AmountMinusInfinity", {ParameterIds::amount, -infinity}, {}},
    {"MixMinusInfinity", {ParameterIds::mix, -infinity}, {}},
    {"LowFreqLargestFloat", {ParameterIds::lowFreq, std::numeric_limits<float>::max()}, {}},
    {"AmountPastTheEnd", {ParameterIds::amount, 100.5f}, {}},
    {"MixBelowTheStart", {ParameterIds::mix, -1.0f}, {}},
    {"AttackBelowTheStartOfASkewedRange", {ParameterIds::attack, -5.0f}, {}},
    {"BypassNaN", {ParameterIds::bypass, quietNaN}, {}},
    {"BypassTwo", {ParameterIds::bypass, 2.0f}, {}},
    {"AmountAtTheEnd", {ParameterIds::amount, 100.0f}, 100.0f},
    {"AmountARoundingStepPastTheEnd", {ParameterIds::amount, std::nextafter (100.0f, 200.0f)}, 100.0f},
    {"MixARoundingStepBelowTheStart", {ParameterIds::mix, -1.0e-6f}, 0.0f},
};

void PrintTo (const WildValueCase& wildValue, std::ostream* stream) { *stream << wildValue.name; }

class Lv2WildParameterValues : public ::testing::TestWithParam<WildValueCase>
{
};

TEST_P (Lv2WildParameterValues, LeaveTheOutputAndTheStateAsIfTheyNeverCame)
{
    const auto& wildValue = GetParam();
    const auto sent = playSession (sendingAt (misbehavesAt, wildValue.sent));
    const auto expected = wildValue.takenAs.has_value()
                              ? playSession (sendingAt (misbehavesAt, {wildValue.sent.id, *wildValue.takenAs}))
                              : playSession ({});

    EXPECT_TRUE (hosttest::isAllFinite (sent.output));
    expectSameSamples (sent.output, expected.output);

    for (const auto& [id, value] : sent.reported)
        EXPECT_TRUE (std::isfinite (value)) << id << " was reported as " << value;

    const auto savedText = juce::String (decodeState (sent.savedState)).toLowerCase();
    EXPECT_TRUE (hosttest::holdsNoNonFiniteValue (savedText.toStdString())) << savedText;
    EXPECT_EQ (decodeState (sent.savedState), decodeState (expected.savedState));

    // The range's end nearest an ignored number (where converting it to 0..1 clamps it) would
    // have played otherwise: ignoring the value is what kept the sound.
    if (! wildValue.takenAs.has_value() && ! std::isnan (wildValue.sent.value))
    {
        const auto& parameter = describeParameter (wildValue.sent.id);
        const auto nearestEnd = wildValue.sent.value > parameter.end ? parameter.end : parameter.start;
        EXPECT_FALSE (sameSamples (playSession (sendingAt (misbehavesAt, {wildValue.sent.id, nearestEnd})).output,
                                   expected.output));
    }
}

INSTANTIATE_TEST_SUITE_P (WildValues, Lv2WildParameterValues, ::testing::ValuesIn (wildValueCases),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

//==============================================================================
// Stored states a host hands back through the state interface: refused ones change nothing and
// answer an error; a real one loads.
constexpr size_t largestState = 128 * 1024; // the processor's getLargestStateSize()
const auto stateKey = std::string (GOUGE_LV2_URI) + ":StateString";
const auto programKey = std::string (GOUGE_LV2_URI) + ":Program";

const std::vector<ParameterValue> savedSettings{{ParameterIds::amount, 90.0f},
                                                {ParameterIds::release, 50.0f},
                                                {ParameterIds::mix, 70.0f},
                                                {ParameterIds::outputTrim, -3.0f}};

// Every parameter away from its saved value and its default.
const std::vector<ParameterValue> laterSettings{
    {ParameterIds::amount, 100.0f}, {ParameterIds::scGain, 12.0f},   {ParameterIds::attack, 1.0f},
    {ParameterIds::release, 40.0f}, {ParameterIds::lowFreq, 200.0f}, {ParameterIds::highFreq, 2000.0f},
    {ParameterIds::smooth, 80.0f},  {ParameterIds::mix, 50.0f},      {ParameterIds::outputTrim, -6.0f},
    {ParameterIds::bypass, 1.0f},
};

std::vector<uint8_t> bytesOf (const std::string& text, bool terminated = true)
{
    std::vector<uint8_t> bytes (text.begin(), text.end());
    if (terminated)
        bytes.push_back (0);
    return bytes;
}

/** The text of the real state's value, without its terminating NUL. */
std::string textOf (const StoredValue& value)
{
    return std::string (value.body.begin(), std::find (value.body.begin(), value.body.end(), uint8_t{0}));
}

StoredValue stateValue (std::vector<uint8_t> body) { return {stateKey, LV2_ATOM__String, std::move (body), 0}; }

/** The real state's text followed by spaces (which its decoding skips) up to this many bytes, its NUL included. */
StoredValue paddedTo (const StoredValue& real, size_t size)
{
    auto text = textOf (real);
    text.resize (size - 1, ' ');
    return stateValue (bytesOf (text));
}

StoredValue anotherPluginsState()
{
    const auto bytes = hosttest::anotherPluginsState();
    return stateValue (bytesOf (juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding().toStdString()));
}

StoredValue garbage()
{
    std::vector<uint8_t> bytes (1000);
    uint32_t seed = 12345;
    for (auto& byte : bytes)
    {
        seed = seed * 1664525u + 1013904223u;
        byte = (uint8_t)(1 + (seed >> 24) % 255); // no NUL before the end
    }
    bytes.push_back (0);
    return stateValue (bytes);
}

StoredValue programValue (int32_t index)
{
    std::vector<uint8_t> body (sizeof (index));
    std::memcpy (body.data(), &index, sizeof (index));
    return {programKey, LV2_ATOM__Int, body, 0};
}

struct RestoreCase
{
    const char* name;
    std::function<std::vector<StoredValue> (const StoredValue& real)> stored;
    LV2_State_Status status;
    bool restoresSavedValues; // false: every parameter as it was before the restore
};

const RestoreCase restoreCases[]{
    {"ARealState", [] (const StoredValue& real) { return std::vector{real}; }, LV2_STATE_SUCCESS, true},
    {"ARealStatePaddedToTheLargest",
     [] (const StoredValue& real) { return std::vector{paddedTo (real, largestState)}; }, LV2_STATE_SUCCESS, true},
    {"ARealStatePaddedPastTheLargest",
     [] (const StoredValue& real) { return std::vector{paddedTo (real, largestState + 1)}; }, LV2_STATE_ERR_UNKNOWN,
     false},
    {"ARealStateTruncated",
     [] (const StoredValue& real) { return std::vector{stateValue (bytesOf (textOf (real).substr (0, 200)))}; },
     LV2_STATE_ERR_UNKNOWN, false},
    {"ARealStateCutShortWithoutItsEnd",
     [] (const StoredValue& real) { return std::vector{stateValue (bytesOf (textOf (real).substr (0, 200), false))}; },
     LV2_STATE_ERR_UNKNOWN, false},
    {"GarbageBytes", [] (const StoredValue&) { return std::vector{garbage()}; }, LV2_STATE_ERR_UNKNOWN, false},
    {"AnotherPluginsState", [] (const StoredValue&) { return std::vector{anotherPluginsState()}; },
     LV2_STATE_ERR_UNKNOWN, false},
    {"NoBytes", [] (const StoredValue&) { return std::vector{stateValue ({})}; }, LV2_STATE_ERR_UNKNOWN, false},
    // The text's size before its first '.' is what its decoding allocates.
    {"ClaimsNoSizeItCanHave", [] (const StoredValue&) { return std::vector{stateValue (bytesOf ("-1.VMjLgzY"))}; },
     LV2_STATE_ERR_UNKNOWN, false},
    {"ClaimsFarMoreThanItHolds",
     [] (const StoredValue&) { return std::vector{stateValue (bytesOf ("2000000000.VMjLgzY"))}; },
     LV2_STATE_ERR_UNKNOWN, false},
    {"OfTheWrongType",
     [] (const StoredValue& real) {
         return std::vector{StoredValue{stateKey, LV2_ATOM__Chunk, real.body, 0}};
     },
     LV2_STATE_ERR_BAD_TYPE, false},
    {"NoValueAtAll", [] (const StoredValue&) { return std::vector<StoredValue>{}; }, LV2_STATE_ERR_NO_PROPERTY, false},
    // The manifest's program preset names program 0, the plug-in's only one (the settings as they are).
    {"TheProgramItHas", [] (const StoredValue&) { return std::vector{programValue (0)}; }, LV2_STATE_SUCCESS, false},
    {"AProgramItLacks", [] (const StoredValue&) { return std::vector{programValue (7)}; }, LV2_STATE_ERR_UNKNOWN,
     false},
};

void PrintTo (const RestoreCase& restoreCase, std::ostream* stream) { *stream << restoreCase.name; }

/** Every parameter's value as the plug-in reports it when asked with patch:Get. */
std::map<std::string, float> askValues (Lv2Instance& instance)
{
    instance.requestParameters();
    instance.run (blockLength);
    std::map<std::string, float> values;
    for (const auto& [id, value] : instance.readReportedParameters())
        values[id] = value;
    return values;
}

class Lv2RestoreStatus : public ::testing::TestWithParam<RestoreCase>
{
};

TEST_P (Lv2RestoreStatus, AnswersTheStatusAndLoadsOnlyWhatIsTheirs)
{
    const auto& restoreCase = GetParam();

    Lv2Instance instance (getBundle(), {rate, (int32_t)blockLength});
    ASSERT_TRUE (instance.isValid());
    HostBuffers buffers;
    instance.connect ("input_l", buffers.input.left.data());
    instance.connect ("input_r", buffers.input.right.data());
    instance.connect ("output_l", buffers.output.left.data());
    instance.connect ("output_r", buffers.output.right.data());
    instance.connectAtomPorts();
    instance.activate();

    for (const auto& setting : savedSettings)
        instance.setParameter (setting.id, setting.value);
    instance.run (blockLength);

    std::optional<StoredValue> real;
    for (const auto& value : instance.storeValues())
        if (value.key == stateKey)
            real = value;
    ASSERT_TRUE (real.has_value()) << "no value " << stateKey << " in the stored state";

    for (const auto& setting : laterSettings)
        instance.setParameter (setting.id, setting.value);
    instance.run (blockLength);
    const auto before = askValues (instance);
    ASSERT_EQ (before.size(), parameterTable.size());

    EXPECT_EQ (instance.restoreValues (restoreCase.stored (*real)), restoreCase.status);

    const auto after = askValues (instance);
    if (! restoreCase.restoresSavedValues)
    {
        EXPECT_EQ (after, before);
        return;
    }

    for (const auto& parameter : parameterTable)
    {
        auto saved = parameter.defaultValue;
        for (const auto& setting : savedSettings)
            if (setting.id == parameter.id)
                saved = setting.value;
        ASSERT_EQ (after.count (parameter.id), 1u) << parameter.id;
        EXPECT_NEAR (after.at (parameter.id), saved, 1.0e-4f * (parameter.end - parameter.start)) << parameter.id;
    }
}

INSTANTIATE_TEST_SUITE_P (Restores, Lv2RestoreStatus, ::testing::ValuesIn (restoreCases),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

//==============================================================================
// Ports a host connects to null after it had connected them, mid-session: an input reads as
// silence, an output is no longer written, a control port no longer read or written; the old
// buffers are never touched again.
struct NullPortCase
{
    const char* name;
    HostStep misbehave;
    HostStep reference;                  // what gives the sound expected (nothing: the undisturbed session)
    std::pair<size_t, size_t> unwritten; // blocks [first, last) whose output the host must find as it left it
};

const NullPortCase nullPortCases[]{
    {"MainInputNulled",
     [] (Lv2Instance& instance, HostBuffers&, size_t block)
     {
         if (block == misbehavesAt)
         {
             instance.connect ("input_l", nullptr);
             instance.connect ("input_r", nullptr);
         }
     },
     [] (Lv2Instance&, HostBuffers& buffers, size_t block)
     {
         if (block >= misbehavesAt)
             for (auto* channel : {&buffers.input.left, &buffers.input.right})
                 std::fill (channel->begin(), channel->end(), 0.0f);
     },
     {}},
    {"OneInputChannelNulled",
     [] (Lv2Instance& instance, HostBuffers&, size_t block)
     {
         if (block == misbehavesAt)
             instance.connect ("input_r", nullptr);
     },
     [] (Lv2Instance&, HostBuffers& buffers, size_t block)
     {
         if (block >= misbehavesAt)
             std::fill (buffers.input.right.begin(), buffers.input.right.end(), 0.0f);
     },
     {}},
    {"OutputsNulledThenConnectedAgain",
     [] (Lv2Instance& instance, HostBuffers& buffers, size_t block)
     {
         const bool connected = block < misbehavesAt || block >= misbehavesAt + 4;
         instance.connect ("output_l", connected ? buffers.output.left.data() : nullptr);
         instance.connect ("output_r", connected ? buffers.output.right.data() : nullptr);
     },
     {},
     {misbehavesAt, misbehavesAt + 4}},
    // The host keeps writing its old control buffer (a change, a request): the plug-in must not read it.
    {"AtomPortsNulled",
     [] (Lv2Instance& instance, HostBuffers&, size_t block)
     {
         if (block == misbehavesAt)
         {
             instance.connect ("in", nullptr);
             instance.connect ("out", nullptr);
         }
         if (block > misbehavesAt)
         {
             instance.setParameter (ParameterIds::amount, 100.0f);
             instance.requestParameters();
         }
     },
     {},
     {}},
    {"NotificationOutputWithNoRoom",
     [] (Lv2Instance& instance, HostBuffers& buffers, size_t block)
     {
         if (block < misbehavesAt)
             return;
         // What the last run left behind the atom's header (the 16 bytes a sequence head takes).
         if (block > misbehavesAt)
             EXPECT_TRUE (std::all_of (buffers.notification.begin() + 2, buffers.notification.end(),
                                       [] (uint64_t word) { return word == ~uint64_t{0}; }))
                 << "the plug-in wrote past an atom output of no room";

         auto* chunk = reinterpret_cast<LV2_Atom*> (buffers.notification.data());
         std::fill (buffers.notification.begin(), buffers.notification.end(), ~uint64_t{0});
         chunk->size = 0;
         chunk->type = getBundle().getUrids().map (LV2_ATOM__Chunk);
         instance.connect ("out", chunk);
         instance.requestParameters(); // something to write
     },
     {},
     {}},
    // Connected (enabled, not free-wheeling) and then nulled: the host's old buffers then say
    // disabled and free-wheeling, and must be neither read nor written.
    {"ControlPortsNulled",
     [] (Lv2Instance& instance, HostBuffers& buffers, size_t block)
     {
         if (block == 0)
         {
             instance.connect ("enabled", &buffers.enabled);
             instance.connect ("freeWheeling", &buffers.freeWheeling);
             instance.connect ("latency", &buffers.latency);
         }
         if (block == misbehavesAt)
         {
             instance.connect ("enabled", nullptr);
             instance.connect ("freeWheeling", nullptr);
             instance.connect ("latency", nullptr);
             buffers.enabled = 0.0f;
             buffers.freeWheeling = 1.0f;
             buffers.latency = -1.0f;
         }
         if (block > misbehavesAt)
             EXPECT_EQ (buffers.latency, -1.0f) << "the plug-in wrote a latency port the host had nulled";
     },
     {},
     {}},
};

void PrintTo (const NullPortCase& nullPort, std::ostream* stream) { *stream << nullPort.name; }

class Lv2NullPorts : public ::testing::TestWithParam<NullPortCase>
{
};

TEST_P (Lv2NullPorts, PlayOnWithoutTouchingTheOldBuffers)
{
    const auto& nullPort = GetParam();
    const auto played = playSession (nullPort.misbehave);

    auto expected = playSession (nullPort.reference);
    for (auto block = nullPort.unwritten.first; block < nullPort.unwritten.second; ++block)
        for (int channel = 0; channel < 2; ++channel)
            std::fill_n (expected.output.channel (channel).begin() + (long)(block * blockLength), blockLength,
                         quietNaN);

    expectSameSamples (played.output, expected.output);
    EXPECT_EQ (decodeState (played.savedState), decodeState (expected.savedState));
}

INSTANTIATE_TEST_SUITE_P (HostWays, Lv2NullPorts, ::testing::ValuesIn (nullPortCases),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });
} // namespace
} // namespace gouge::lv2test
