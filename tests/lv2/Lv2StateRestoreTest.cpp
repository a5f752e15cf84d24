// A restore into a running instance, as a host makes one when the user loads a preset or undoes:
// the plug-in plays the restored values whatever the host changed before the restore, and reports
// every one of them with patch:Set on its notification output in the first run after it, since
// that is where LV2 hosts learn the values of patch properties. A change the host sends after
// that run applies as any other.
#include "Lv2TestSupport.h"

#include "engine/ParameterIds.h"
#include "engine/ParameterTable.h"

#include <algorithm>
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
constexpr size_t savedAt = 8 * blockLength; // the host saves the state before the block that starts here
constexpr size_t totalLength = 48 * blockLength;

const BassAndKicks& getInputs()
{
    static const BassAndKicks inputs (rate, totalLength);
    return inputs;
}

// The session's settings when the host saves its state: some parameters away from their defaults.
const std::vector<ParameterValue> savedSettings{{ParameterIds::amount, 90.0f},
                                                {ParameterIds::release, 50.0f},
                                                {ParameterIds::mix, 70.0f},
                                                {ParameterIds::outputTrim, -3.0f}};

// What the host changes: every parameter to a value that is neither saved nor its default.
const std::vector<ParameterValue> hostChanges{
    {ParameterIds::amount, 100.0f}, {ParameterIds::scGain, 12.0f},   {ParameterIds::attack, 1.0f},
    {ParameterIds::release, 40.0f}, {ParameterIds::lowFreq, 200.0f}, {ParameterIds::highFreq, 2000.0f},
    {ParameterIds::smooth, 80.0f},  {ParameterIds::mix, 50.0f},      {ParameterIds::outputTrim, -6.0f},
    {ParameterIds::bypass, 1.0f},
};

/** The saved value of every parameter: its saved setting, or its default. */
std::vector<ParameterValue> getSavedValues()
{
    std::vector<ParameterValue> values;
    for (const auto& parameter : parameterTable)
        values.push_back ({parameter.id, parameter.defaultValue});
    for (const auto& setting : savedSettings)
        for (auto& value : values)
            if (value.id == setting.id)
                value.value = setting.value;
    return values;
}

std::vector<ParameterChange> at (size_t sample, const std::vector<ParameterValue>& values)
{
    std::vector<ParameterChange> changes;
    for (const auto& value : values)
        changes.push_back ({sample, value});
    return changes;
}

std::vector<ParameterChange> operator+ (std::vector<ParameterChange> first, const std::vector<ParameterChange>& then)
{
    first.insert (first.end(), then.begin(), then.end());
    return first;
}

struct Session
{
    Stereo output;
    std::vector<std::pair<std::string, float>> reportedAfterRestore; // in the first run after it
};

/** One instance kept in a session: the saved settings sent first, the signal run in blocks with the
    ports connected once, the state saved before the block at savedAt; before each block the host
    queues the changes due there and then, when restoreAt says so, restores the saved state. */
Session playSession (const std::vector<ParameterChange>& changes, std::optional<size_t> restoreAt)
{
    const auto& inputs = getInputs();
    Lv2Instance instance (getBundle(), {rate, (int32_t)blockLength});
    if (! instance.isValid())
        throw std::runtime_error ("the plug-in refused a well-behaved host");

    Stereo input (blockLength), sidechain (blockLength), output (blockLength);
    instance.connect ("input_l", input.left.data());
    instance.connect ("input_r", input.right.data());
    instance.connect ("sidechain_l", sidechain.left.data());
    instance.connect ("sidechain_r", sidechain.right.data());
    instance.connect ("output_l", output.left.data());
    instance.connect ("output_r", output.right.data());
    instance.connectAtomPorts();
    instance.activate();

    for (const auto& setting : savedSettings)
        instance.setParameter (setting.id, setting.value);

    Session session{Stereo (totalLength), {}};
    std::string savedState;

    for (size_t start = 0; start < totalLength; start += blockLength)
    {
        if (start == savedAt)
            savedState = instance.saveState();

        for (const auto& change : changes)
            if (change.atSample == start)
                instance.setParameter (change.parameter.id, change.parameter.value);

        if (restoreAt == start)
            instance.restoreState (savedState);

        for (int channel = 0; channel < 2; ++channel)
        {
            std::copy_n (inputs.bass.channel (channel).begin() + (long)start, blockLength,
                         input.channel (channel).begin());
            std::copy_n (inputs.kicks.channel (channel).begin() + (long)start, blockLength,
                         sidechain.channel (channel).begin());
        }

        instance.run (blockLength);

        for (int channel = 0; channel < 2; ++channel)
            std::copy (output.channel (channel).begin(), output.channel (channel).end(),
                       session.output.channel (channel).begin() + (long)start);

        if (restoreAt == start)
            session.reportedAfterRestore = instance.readReportedParameters();
    }

    return session;
}

struct RestoreCase
{
    const char* name;
    std::vector<ParameterChange> changes; // what the host sends, and when
    size_t restoreAt;
    std::vector<ParameterChange> expected; // the changes whose sound the session must have, without the restore
};

const RestoreCase restoreCases[]{
    // The validator's case: the host changes every parameter, then restores before the next run.
    {"ChangedThenRestoredBeforeTheNextRun", at (savedAt, hostChanges), savedAt, {}},
    // The change is heard for a while, then a preset (the saved state) is loaded.
    {"ChangedForAWhileThenRestored", at (savedAt, hostChanges), savedAt + 4 * blockLength,
     at (savedAt, hostChanges) + at (savedAt + 4 * blockLength, getSavedValues())},
    // A change sent once the plug-in has run after the restore is the host's newest word.
    {"RestoredThenChanged", at (savedAt + blockLength, hostChanges), savedAt, at (savedAt + blockLength, hostChanges)},
};

void PrintTo (const RestoreCase& restoreCase, std::ostream* stream) { *stream << restoreCase.name; }

class Lv2StateRestore : public ::testing::TestWithParam<RestoreCase>
{
};

TEST_P (Lv2StateRestore, PlaysWhatTheHostMeans)
{
    const auto& restoreCase = GetParam();

    const auto restored = playSession (restoreCase.changes, restoreCase.restoreAt);
    const auto expected = playSession (restoreCase.expected, std::nullopt);

    expectSameSamples (restored.output, expected.output);
}

TEST_P (Lv2StateRestore, ReportsEveryRestoredValue)
{
    const auto restored = playSession (GetParam().changes, GetParam().restoreAt);

    std::map<std::string, float> reported;
    for (const auto& [id, value] : restored.reportedAfterRestore)
        reported[id] = value;

    for (const auto& saved : getSavedValues())
    {
        const auto& parameter = describeParameter (saved.id);
        if (const auto found = reported.find (saved.id); found == reported.end())
            ADD_FAILURE() << saved.id << " was not reported after the restore";
        else
            EXPECT_NEAR (found->second, saved.value, 1.0e-4f * (parameter.end - parameter.start)) << saved.id;
    }
}

INSTANTIATE_TEST_SUITE_P (Orders, Lv2StateRestore, ::testing::ValuesIn (restoreCases),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

TEST (Lv2StateRestore, AChangeQueuedBeforeTheRestoreWouldBeHeard)
{
    // Without the restore the host's changes make another sound: the validator's case tests something.
    const auto changed = playSession (at (savedAt, hostChanges), std::nullopt);
    const auto unchanged = playSession ({}, std::nullopt);

    EXPECT_FALSE (sameSamples (changed.output, unchanged.output));
}
} // namespace
} // namespace gouge::lv2test
