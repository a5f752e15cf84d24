// Parameters reach the LV2 as a host sends them, as patch:Set messages on the control port, and
// change the sound as they do in the processor a VST3 host drives; the state a host saves through
// the LV2 state interface restores into a new instance.
#include "HostRun.h"
#include "Lv2TestSupport.h"

#include "engine/ParameterIds.h"

namespace gouge::lv2test
{
namespace
{
constexpr double rate = 48000.0;

const BassAndKicks& getInputs()
{
    static const BassAndKicks inputs (rate, (size_t)(0.6 * rate));
    return inputs;
}

// Every parameter, moved well away from its default part-way through.
const ParameterValue parameterMoves[]{
    {ParameterIds::amount, 100.0f}, {ParameterIds::scGain, 12.0f},   {ParameterIds::attack, 1.0f},
    {ParameterIds::release, 40.0f}, {ParameterIds::lowFreq, 200.0f}, {ParameterIds::highFreq, 2000.0f},
    {ParameterIds::smooth, 80.0f},  {ParameterIds::mix, 50.0f},      {ParameterIds::outputTrim, -6.0f},
    {ParameterIds::bypass, 1.0f},
};

class Lv2Parameters : public ::testing::TestWithParam<ParameterValue>
{
};

TEST_P (Lv2Parameters, PatchSetChangesTheSoundAsInTheProcessor)
{
    const auto& inputs = getInputs();
    const Schedule unchanged{rate, varyingBlocks};
    auto changed = unchanged;
    changed.changes.push_back ({(size_t)(0.2 * rate), GetParam()});

    const auto hosted = runInHost (getBundle(), changed, {}, inputs.bass, &inputs.kicks);

    expectSameSamples (hosted, processDirectly (changed, inputs.bass, &inputs.kicks));
    EXPECT_FALSE (sameSamples (hosted, processDirectly (unchanged, inputs.bass, &inputs.kicks)));
}

INSTANTIATE_TEST_SUITE_P (EveryParameter, Lv2Parameters, ::testing::ValuesIn (parameterMoves),
                          [] (const auto& paramInfo) { return paramInfo.param.id; });

TEST (Lv2Render, DuckingEqualsTheOfflineRenderer)
{
    const auto& inputs = getInputs();
    const std::vector<ParameterValue> settings{
        {ParameterIds::amount, 100.0f}, {ParameterIds::release, 60.0f}, {ParameterIds::scGain, 6.0f}};
    Schedule schedule{rate, varyingBlocks};
    for (const auto& setting : settings)
        schedule.changes.push_back ({0, setting});

    const auto hosted = runInHost (getBundle(), schedule, {}, inputs.bass, &inputs.kicks);

    expectSameSamples (hosted, renderOffline (rate, inputs.bass, inputs.kicks, settings));
}

TEST (Lv2State, SavedStateRestoresInANewInstance)
{
    const auto& inputs = getInputs();
    const std::vector<ParameterValue> settings{{ParameterIds::amount, 90.0f},
                                               {ParameterIds::release, 50.0f},
                                               {ParameterIds::mix, 70.0f},
                                               {ParameterIds::outputTrim, -3.0f}};

    // A session: the parameters set through the control port, one block run, the state saved.
    std::string savedState;
    {
        Lv2Instance session (getBundle(), {rate, 512});
        ASSERT_TRUE (session.isValid());
        for (const auto& setting : settings)
            session.setParameter (setting.id, setting.value);

        std::vector<float> silence (64);
        for (const auto* symbol : {"input_l", "input_r", "sidechain_l", "sidechain_r", "output_l", "output_r"})
            session.connect (symbol, silence.data());

        session.connectAtomPorts();
        session.activate();
        session.run (64);
        savedState = session.saveState();
    }
    ASSERT_FALSE (savedState.empty());

    HostBehaviour reopened;
    reopened.savedState = savedState;
    const auto restored = runInHost (getBundle(), {rate, varyingBlocks}, reopened, inputs.bass, &inputs.kicks);

    Schedule withSettings{rate, varyingBlocks};
    for (const auto& setting : settings)
        withSettings.changes.push_back ({0, setting});

    expectSameSamples (restored, processDirectly (withSettings, inputs.bass, &inputs.kicks));
    EXPECT_FALSE (sameSamples (restored, processDirectly ({rate, varyingBlocks}, inputs.bass, &inputs.kicks)));
}
} // namespace
} // namespace gouge::lv2test
