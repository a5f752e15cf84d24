// A host that breaks the rules: values that are no finite number, states that are not ours or never
// end, null buffers and ids, absurd rates and block sizes. Each row says what the plug-in does; each
// runs in a process of its own (CTest), so a crash of the plug-in fails its row.
#include "ClapTestSupport.h"
#include "engine/ParameterIds.h"
#include "support/HostSignals.h"
#include "support/MisbehavingHostSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

namespace gouge::claptest
{
namespace
{
using hosttest::BassAndKicks;
using hosttest::holdsNoNonFiniteValue;
using hosttest::isAllFinite;
using hosttest::sameSamples;

constexpr double rate = 48000.0;
constexpr size_t runLength = 8192;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

std::vector<double> allParameterValues (const ClapInstance& plugin)
{
    std::vector<double> values;
    for (const auto& parameter : plugin.parameters())
        values.push_back (plugin.parameterValue (parameter.id));
    return values;
}

//==============================================================================
// Values that are no finite number, or far outside the range, by each route a host sends values.
enum class Route
{
    eventWhilePlaying, // a parameter-value event in a block half way through the run
    flushBeforePlaying // params.flush before activation
};

struct ValueRow
{
    const char* name;
    Route route;
    float sent;                   // the plain value the host sends for `amount`
    std::optional<float> takenAs; // what the plug-in makes of it; none: ignored, as if never sent
};

void PrintTo (const ValueRow& row, std::ostream* stream) { *stream << row.name; }

struct ValuesFromTheHost : ::testing::TestWithParam<ValueRow>
{
    /** The bass and kicks through a new instance, with `amount` sent by the row's route, or not at all. */
    static std::pair<Stereo, ClapInstance*> run (std::unique_ptr<ClapInstance>& plugin, std::optional<float> amount)
    {
        plugin = std::make_unique<ClapInstance> (getBundle(), pluginId);
        const BassAndKicks signals (rate, runLength);
        Schedule schedule{rate, {{512}}};
        const auto amountId = clapIdOf (*plugin, ParameterIds::amount);

        if (amount.has_value())
        {
            if (GetParam().route == Route::flushBeforePlaying)
                plugin->flush ({{0, amountId, *amount}});
            else
                schedule.changes.push_back ({runLength / 2, {ParameterIds::amount, *amount}});
        }
        return {runThroughPlugin (*plugin, schedule, signals.bass, &signals.kicks), plugin.get()};
    }
};

TEST_P (ValuesFromTheHost, AreIgnoredOrClampedAndTheOutputStaysFinite)
{
    const auto& row = GetParam();
    std::unique_ptr<ClapInstance> sent, expected;
    const auto [output, plugin] = run (sent, row.sent);
    const auto [reference, referencePlugin] = run (expected, row.takenAs);

    EXPECT_TRUE (isAllFinite (output));
    EXPECT_TRUE (sameSamples (output, reference)) << "the output differs from the run where the host sent "
                                                  << (row.takenAs ? std::to_string (*row.takenAs) : "nothing");

    const auto amountId = clapIdOf (*plugin, ParameterIds::amount);
    EXPECT_EQ (plugin->parameterValue (amountId), referencePlugin->parameterValue (amountId));
    const auto state = plugin->saveState();
    EXPECT_TRUE (holdsNoNonFiniteValue ({state.begin(), state.end()}));
}

INSTANTIATE_TEST_SUITE_P (ClapMisbehavingHost, ValuesFromTheHost,
                          ::testing::Values (ValueRow{"NaNByEvent", Route::eventWhilePlaying, nan, {}},
                                             ValueRow{"PlusInfinityByEvent", Route::eventWhilePlaying, infinity, {}},
                                             ValueRow{"MinusInfinityByEvent", Route::eventWhilePlaying, -infinity, {}},
                                             ValueRow{"HugeByEvent", Route::eventWhilePlaying, 1.0e30f, 100.0f},
                                             ValueRow{"HugeNegativeByEvent", Route::eventWhilePlaying, -1.0e30f, 0.0f},
                                             ValueRow{"NaNByFlush", Route::flushBeforePlaying, nan, {}},
                                             ValueRow{"PlusInfinityByFlush", Route::flushBeforePlaying, infinity, {}},
                                             ValueRow{"MinusInfinityByFlush", Route::flushBeforePlaying, -infinity, {}},
                                             ValueRow{"HugeByFlush", Route::flushBeforePlaying, 1.0e30f, 100.0f}),
                          [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
// Texts typed into a host's generic field for a value.
struct TextRow
{
    const char* name;
    const char* text;
    std::optional<double> value; // none: refused
};

void PrintTo (const TextRow& row, std::ostream* stream) { *stream << row.name; }

struct TextsFromTheHost : ::testing::TestWithParam<TextRow>
{
};

TEST_P (TextsFromTheHost, ThatAreNoFiniteNumberAreRefused)
{
    const auto& row = GetParam();
    ClapInstance plugin (getBundle(), pluginId);
    double value = -1.0;
    const bool read = plugin.textToValue (clapIdOf (plugin, ParameterIds::amount), row.text, value);

    EXPECT_EQ (read, row.value.has_value()) << "\"" << row.text << "\" read as " << value;
    if (row.value.has_value())
        EXPECT_DOUBLE_EQ (value, *row.value);
}

INSTANTIATE_TEST_SUITE_P (ClapMisbehavingHost, TextsFromTheHost,
                          ::testing::Values (TextRow{"NaN", "nan", {}}, TextRow{"NaNWithTheUnit", "NaN %", {}},
                                             TextRow{"Infinity", "inf", {}}, TextRow{"MinusInfinity", "-inf", {}},
                                             TextRow{"BeyondTheFloats", "1e999", {}},
                                             TextRow{"ANumberStillReads", "42.5 %", 42.5},
                                             TextRow{"AHugeNumberIsTheRangesEnd", "1e30", 100.0}),
                          [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
// States that are not a state of ours, or that never end.
/** A host's stream: the bytes in pieces of at most 1000, then, when `endless`, zeros without end
    (given up after 64 MiB, far past anything a plug-in should read, so a test without the bound
    ends too). */
struct HostStream
{
    std::vector<uint8_t> bytes;
    bool endless = false;
    uint64_t handedOut = 0;

    static constexpr uint64_t givenUpAfter = 64ull << 20;

    clap_istream get()
    {
        clap_istream stream{};
        stream.ctx = this;
        stream.read = [] (const clap_istream* self, void* buffer, uint64_t size) -> int64_t
        {
            auto& from = *static_cast<HostStream*> (self->ctx);
            const uint64_t left = from.endless ? givenUpAfter - from.handedOut : from.bytes.size() - from.handedOut;
            const auto count = std::min<uint64_t> ({size, 1000, left});
            for (uint64_t i = 0; i < count; ++i)
            {
                const auto at = from.handedOut + i;
                static_cast<uint8_t*> (buffer)[i] = at < from.bytes.size() ? from.bytes[at] : 0;
            }
            from.handedOut += count;
            return (int64_t)count;
        };
        return stream;
    }
};

struct StateRow
{
    const char* name;
    std::function<HostStream (ClapInstance& saver)> make; // `saver` holds amount 33 and release 400
    bool loads;
};

void PrintTo (const StateRow& row, std::ostream* stream) { *stream << row.name; }

struct StatesFromTheHost : ::testing::TestWithParam<StateRow>
{
};

TEST_P (StatesFromTheHost, ThatAreNotOursAreRefusedWithEveryParameterAsItWas)
{
    const auto& row = GetParam();
    ClapInstance saver (getBundle(), pluginId);
    saver.flush (
        {{0, clapIdOf (saver, ParameterIds::amount), 33.0}, {0, clapIdOf (saver, ParameterIds::release), 400.0}});
    auto stream = row.make (saver);

    ClapInstance plugin (getBundle(), pluginId);
    plugin.flush (
        {{0, clapIdOf (plugin, ParameterIds::amount), 75.0}, {0, clapIdOf (plugin, ParameterIds::lowFreq), 200.0}});
    const auto before = allParameterValues (plugin);

    const auto hostStream = stream.get();
    const bool loaded = plugin.extension<clap_plugin_state> (CLAP_EXT_STATE)->load (plugin.get(), &hostStream);

    EXPECT_EQ (loaded, row.loads);
    if (row.loads)
        EXPECT_EQ (allParameterValues (plugin), allParameterValues (saver));
    else
        EXPECT_EQ (allParameterValues (plugin), before);

    // No real state comes near 1 MiB: a stream is not read far beyond that.
    EXPECT_LE (stream.handedOut, 1u << 20);
}

HostStream streamOf (std::vector<uint8_t> bytes) { return {std::move (bytes)}; }

INSTANTIATE_TEST_SUITE_P (
    ClapMisbehavingHost, StatesFromTheHost,
    ::testing::Values (StateRow{"OurOwnLoads", [] (ClapInstance& saver) { return streamOf (saver.saveState()); }, true},
                       StateRow{"Truncated",
                                [] (ClapInstance& saver)
                                {
                                    auto bytes = saver.saveState();
                                    bytes.resize (bytes.size() / 2);
                                    return streamOf (bytes);
                                },
                                false},
                       StateRow{"Garbage",
                                [] (ClapInstance&)
                                {
                                    std::vector<uint8_t> bytes (600);
                                    uint32_t noise = 12345;
                                    for (auto& byte : bytes)
                                        byte = (uint8_t)((noise = noise * 1664525u + 1013904223u) >> 24);
                                    return streamOf (bytes);
                                },
                                false},
                       StateRow{"AnotherPluginsState",
                                [] (ClapInstance&) { return streamOf (hosttest::anotherPluginsState()); }, false},
                       StateRow{"Empty", [] (ClapInstance&) { return streamOf ({}); }, false},
                       StateRow{"OursPaddedFarBeyondAnyRealState",
                                [] (ClapInstance& saver)
                                {
                                    auto bytes = saver.saveState();
                                    bytes.resize (bytes.size() + (300u << 10), ' ');
                                    return streamOf (bytes);
                                },
                                false},
                       StateRow{"Endless",
                                [] (ClapInstance& saver)
                                {
                                    auto stream = streamOf (saver.saveState());
                                    stream.endless = true;
                                    return stream;
                                },
                                false}),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
// Blocks whose buffers or event lists are missing.
struct Block
{
    Stereo in{512}, side{512}, out{512};
    float* inChannels[2]{in.left.data(), in.right.data()};
    float* sideChannels[2]{side.left.data(), side.right.data()};
    float* outChannels[2]{out.left.data(), out.right.data()};
    clap_audio_buffer inputs[2]{};
    clap_audio_buffer output{};
    InputEvents events{{}};
    OutputEvents outEvents;
    clap_process process{};

    Block()
    {
        const BassAndKicks signals (rate, 512);
        for (int channel = 0; channel < 2; ++channel)
        {
            std::copy (signals.bass.channel (channel).begin(), signals.bass.channel (channel).end(),
                       in.channel (channel).begin());
            std::copy (signals.kicks.channel (channel).begin(), signals.kicks.channel (channel).end(),
                       side.channel (channel).begin());
        }
        inputs[0].data32 = inChannels;
        inputs[0].channel_count = 2;
        inputs[1].data32 = sideChannels;
        inputs[1].channel_count = 2;
        output.data32 = outChannels;
        output.channel_count = 2;
        process.frames_count = 512;
        process.audio_inputs = inputs;
        process.audio_inputs_count = 2;
        process.audio_outputs = &output;
        process.audio_outputs_count = 1;
        process.in_events = events.get();
        process.out_events = outEvents.get();
    }
};

struct BlockRow
{
    const char* name;
    std::function<void (Block&)> spoil;
};

void PrintTo (const BlockRow& row, std::ostream* stream) { *stream << row.name; }

struct BlocksFromTheHost : ::testing::TestWithParam<BlockRow>
{
};

TEST_P (BlocksFromTheHost, WithNullBuffersAreRefusedAndTheNextGoodBlockPlays)
{
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_TRUE (plugin.activate (rate, 512));

    Block spoilt;
    GetParam().spoil (spoilt);
    EXPECT_EQ (plugin.process (spoilt.process), CLAP_PROCESS_ERROR);

    Block good;
    EXPECT_NE (plugin.process (good.process), CLAP_PROCESS_ERROR);
    EXPECT_TRUE (isAllFinite (good.out));
}

INSTANTIATE_TEST_SUITE_P (
    ClapMisbehavingHost, BlocksFromTheHost,
    ::testing::Values (BlockRow{"MainInputWithoutChannels", [] (Block& b) { b.inputs[0].data32 = nullptr; }},
                       BlockRow{"SidechainWithoutChannels", [] (Block& b) { b.inputs[1].data32 = nullptr; }},
                       BlockRow{"OutputWithoutChannels", [] (Block& b) { b.output.data32 = nullptr; }},
                       BlockRow{"ANullChannelInTheMainInput", [] (Block& b) { b.inChannels[1] = nullptr; }},
                       BlockRow{"ANullChannelInTheOutput", [] (Block& b) { b.outChannels[0] = nullptr; }},
                       BlockRow{"PortsClaimedButNotGiven", [] (Block& b) { b.process.audio_inputs = nullptr; }},
                       BlockRow{"NoInputEvents", [] (Block& b) { b.process.in_events = nullptr; }},
                       BlockRow{"NoOutputEvents", [] (Block& b) { b.process.out_events = nullptr; }}),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
// Activation at rates and block sizes no audio runs at.
struct ActivationRow
{
    const char* name;
    double sampleRate;
    uint32_t maxBlock;
    bool accepted;
};

void PrintTo (const ActivationRow& row, std::ostream* stream) { *stream << row.name; }

struct ActivationsFromTheHost : ::testing::TestWithParam<ActivationRow>
{
};

TEST_P (ActivationsFromTheHost, AtAbsurdRatesOrBlockSizesAreRefused)
{
    const auto& row = GetParam();
    ClapInstance plugin (getBundle(), pluginId);
    plugin.misbehavingOnPurpose = true; // the wrapper's own checks may log the host's fault

    EXPECT_EQ (plugin.activate (row.sampleRate, row.maxBlock), row.accepted);
    if (plugin.isActive())
        plugin.deactivate();

    ASSERT_TRUE (plugin.activate (rate, 512)) << "a refused activation left the plug-in unusable";
    Block good;
    EXPECT_NE (plugin.process (good.process), CLAP_PROCESS_ERROR);
    EXPECT_TRUE (isAllFinite (good.out));
}

INSTANTIATE_TEST_SUITE_P (
    ClapMisbehavingHost, ActivationsFromTheHost,
    ::testing::Values (ActivationRow{"NaNRate", std::numeric_limits<double>::quiet_NaN(), 512, false},
                       ActivationRow{"InfiniteRate", std::numeric_limits<double>::infinity(), 512, false},
                       ActivationRow{"ZeroRate", 0.0, 512, false}, ActivationRow{"NegativeRate", -48000.0, 512, false},
                       ActivationRow{"AbsurdRate", 1.0e300, 512, false},
                       ActivationRow{"JustAboveTenMegahertz", 10.0e6 + 1.0, 512, false},
                       ActivationRow{"TenMegahertz", 10.0e6, 512, true}, ActivationRow{"OneHertz", 1.0, 512, true},
                       ActivationRow{"NoSamplesPerBlock", rate, 0, false},
                       ActivationRow{"BlocksOfTwoToTheTwentieth", rate, 1u << 20, true},
                       ActivationRow{"BlocksBeyondTwoToTheTwentieth", rate, (1u << 20) + 1, false},
                       ActivationRow{"BlocksOfFourBillion", rate, std::numeric_limits<uint32_t>::max(), false}),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
// Null ids where the host must give one.
TEST (ClapMisbehavingHost, NullIdsAreAnsweredWithNothing)
{
    auto& bundle = getBundle();
    EXPECT_EQ (bundle.getEntry()->get_factory (nullptr), nullptr);
    EXPECT_EQ (bundle.getFactory()->create_plugin (bundle.getFactory(), nullptr, nullptr), nullptr);

    ClapInstance plugin (getBundle(), pluginId);
    EXPECT_EQ (plugin.get()->get_extension (plugin.get(), nullptr), nullptr);
    EXPECT_NE (plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS), nullptr) << "the other ids still answer";
}
} // namespace
} // namespace gouge::claptest
