// The CLAP in a plain CLAP host gives, sample for sample, what the plug-in's processor gives when a
// VST3 host drives it with the same blocks, settings and changes.
#include "ClapTestSupport.h"
#include "engine/ParameterIds.h"

namespace gouge::claptest
{
namespace
{
using hosttest::expectSameSamples;
using hosttest::makeBassLine;
using hosttest::makeKickDrums;
using hosttest::processDirectly;
using hosttest::sameSamples;
using hosttest::varyingBlocks;

// Settings away from the defaults, so that a parameter the wrapper lost would show.
const std::vector<ParameterValue> settings{{ParameterIds::amount, 85.0f},
                                           {ParameterIds::scGain, 6.0f},
                                           {ParameterIds::attack, 3.0f},
                                           {ParameterIds::release, 90.0f},
                                           {ParameterIds::outputTrim, -2.0f}};

Schedule withSettingsAtStart (double rate, BlockPlan blocks)
{
    Schedule schedule{rate, std::move (blocks)};
    for (const auto& setting : settings)
        schedule.changes.push_back ({0, setting});
    return schedule;
}

struct BlockCase
{
    const char* name;
    BlockPlan blocks;
};

void PrintTo (const BlockCase& blocks, std::ostream* stream) { *stream << blocks.name; }

const BlockCase blockCases[]{
    {"Single", {{1}}},
    {"Of32", {{32}}},
    {"Of512", {{512}}},
    {"Uneven", varyingBlocks},
};

class ClapBlocks : public ::testing::TestWithParam<std::tuple<BlockCase, double>>
{
};

TEST_P (ClapBlocks, OutputEqualsTheProcessorDrivenDirectly)
{
    const auto& [blocks, rate] = GetParam();
    const auto length = (size_t)(0.4 * rate);
    const auto bass = makeBassLine (rate, length);
    const auto kicks = makeKickDrums (rate, length);
    const auto schedule = withSettingsAtStart (rate, blocks.blocks);

    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    expectSameSamples (runThroughPlugin (plugin, schedule, bass, &kicks), processDirectly (schedule, bass, &kicks));
}

INSTANTIATE_TEST_SUITE_P (HostBlocks, ClapBlocks,
                          ::testing::Combine (::testing::ValuesIn (blockCases), ::testing::Values (44100.0, 48000.0)),
                          [] (const auto& paramInfo)
                          {
                              return std::string (std::get<0> (paramInfo.param).name) + "_" +
                                     std::to_string ((int)std::get<1> (paramInfo.param));
                          });

//==============================================================================
struct SidechainCase
{
    const char* name;
    bool fed;              // false: the host connects only the main ports
    double unpluggedAfter; // seconds
};

void PrintTo (const SidechainCase& sidechain, std::ostream* stream) { *stream << sidechain.name; }

const SidechainCase sidechainCases[]{
    {"Connected", true, 1e9},
    {"NeverConnected", false, 1e9},
    {"UnpluggedMidway", true, 0.2},
};

class ClapSidechain : public ::testing::TestWithParam<SidechainCase>
{
};

TEST_P (ClapSidechain, AnUnconnectedPortIsTheProcessorWithoutSidechain)
{
    const auto& connection = GetParam();
    const double rate = 48000.0;
    const auto length = (size_t)(0.4 * rate);
    const auto bass = makeBassLine (rate, length);
    const auto kicks = makeKickDrums (rate, length);
    auto schedule = withSettingsAtStart (rate, varyingBlocks);
    schedule.sidechainUntil = (size_t)(connection.unpluggedAfter * rate);
    const Stereo* sidechain = connection.fed ? &kicks : nullptr;

    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    const auto reference = processDirectly (schedule, bass, sidechain);
    expectSameSamples (runThroughPlugin (plugin, schedule, bass, sidechain), reference);

    if (connection.fed) // the sidechain really acted where it was fed
    {
        EXPECT_FALSE (sameSamples (reference, processDirectly (schedule, bass, nullptr)));
    }
}

INSTANTIATE_TEST_SUITE_P (HostWays, ClapSidechain, ::testing::ValuesIn (sidechainCases),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
// The wrapper applies every parameter event of a block before the block (its event resolution is
// 0: no splitting), as JUCE's VST3 wrapper applies a block's changes: an event at any sample of a
// block takes effect at that block's first sample.
TEST (ClapParameterEvents, TakeEffectAtTheStartOfTheBlockThatHoldsThem)
{
    const double rate = 48000.0;
    const auto length = (size_t)(0.5 * rate);
    const auto bass = makeBassLine (rate, length);
    const auto kicks = makeKickDrums (rate, length);

    auto schedule = withSettingsAtStart (rate, {{512}});
    schedule.changes.push_back ({700, {ParameterIds::amount, 30.0f}});     // inside the second block
    schedule.changes.push_back ({5000, {ParameterIds::scGain, -10.0f}});   // inside the tenth
    schedule.changes.push_back ({5100, {ParameterIds::outputTrim, 3.0f}}); // the same block, later
    schedule.changes.push_back ({12800, {ParameterIds::amount, 100.0f}});  // at a block's first sample
    schedule.changes.push_back ({20000, {ParameterIds::bypass, 1.0f}});    // inside a block
    schedule.changes.push_back ({20001, {ParameterIds::bypass, 0.0f}});    // and back: only the last counts

    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    const auto hosted = runThroughPlugin (plugin, schedule, bass, &kicks);
    const auto atBlockStarts = processDirectly (changesAtBlockStarts (schedule, length), bass, &kicks);
    expectSameSamples (hosted, atBlockStarts);

    // Where the changes land matters: applied a block later, the output differs.
    EXPECT_FALSE (sameSamples (atBlockStarts, processDirectly (schedule, bass, &kicks)));
}

/** The schedule of a host that set the settings before it activated the plug-in. */
Schedule withSettingsBeforeActivation (double rate, BlockPlan blocks)
{
    Schedule schedule{rate, std::move (blocks)};
    schedule.beforeActivation = settings;
    return schedule;
}

TEST (ClapParameterEvents, FlushWhileInactiveSetsTheValuesTheNextRunUses)
{
    const double rate = 44100.0;
    const auto length = (size_t)(0.3 * rate);
    const auto bass = makeBassLine (rate, length);
    const auto kicks = makeKickDrums (rate, length);

    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);
    ASSERT_FALSE (plugin.isActive());
    std::vector<ParameterEvent> events;
    for (const auto& setting : settings)
        events.push_back ({0, clapIdOf (plugin, setting.id.c_str()), setting.value});
    plugin.flush (events);

    for (const auto& setting : settings)
        EXPECT_NEAR (plugin.parameterValue (clapIdOf (plugin, setting.id.c_str())), setting.value, 1e-3) << setting.id;

    // The run itself sends no events: the flushed values are the ones it plays with, from its first
    // sample (the output trim starts at its value rather than ramping to it).
    const auto schedule = withSettingsBeforeActivation (rate, varyingBlocks);
    const auto hosted = runThroughPlugin (plugin, Schedule{rate, varyingBlocks}, bass, &kicks);
    expectSameSamples (hosted, processDirectly (schedule, bass, &kicks));
    EXPECT_FALSE (sameSamples (hosted, processDirectly (Schedule{rate, varyingBlocks}, bass, &kicks)))
        << "the flushed values made no difference";
}

TEST (ClapActivation, ReactivatedAtAnotherRateItPlaysAsANewInstanceAtThatRate)
{
    ClapInstance plugin (getBundle(), pluginId);
    ASSERT_NE (plugin.get(), nullptr);

    // The first run sets the settings in its first block; the later ones start with them set.
    bool first = true;
    for (const double rate : {44100.0, 48000.0, 44100.0})
    {
        SCOPED_TRACE (rate);
        const auto length = (size_t)(0.3 * rate);
        const auto bass = makeBassLine (rate, length);
        const auto kicks = makeKickDrums (rate, length);
        const auto hosted = runThroughPlugin (
            plugin, first ? withSettingsAtStart (rate, varyingBlocks) : Schedule{rate, varyingBlocks}, bass, &kicks);
        const auto expected =
            first ? withSettingsAtStart (rate, varyingBlocks) : withSettingsBeforeActivation (rate, varyingBlocks);
        expectSameSamples (hosted, processDirectly (expected, bass, &kicks));
        first = false;
    }
}
} // namespace
} // namespace gouge::claptest
