// A host asks the plug-in for the values of its properties with patch:Get (Ardour does when it sets
// up its controls for them) and learns them only from the patch:Set messages on the notification
// output. The plug-in answers in the same run: the parameter asked for, or every parameter when the
// request names none, whether or not anything changed since the last report.
#include "Lv2TestSupport.h"

#include "engine/ParameterIds.h"
#include "engine/ParameterTable.h"

#include <map>
#include <ostream>
#include <stdexcept>

namespace gouge::lv2test
{
namespace
{
constexpr double rate = 48000.0;
constexpr uint32_t blockLength = 64;

// A preset's settings, as the host restores them into the running instance.
const std::vector<ParameterValue> presetSettings{{ParameterIds::amount, 90.0f},
                                                 {ParameterIds::release, 50.0f},
                                                 {ParameterIds::mix, 70.0f},
                                                 {ParameterIds::outputTrim, -3.0f}};

/** Every parameter's default, overlaid with the preset's settings when withPreset. */
std::map<std::string, float> getValues (bool withPreset)
{
    std::map<std::string, float> values;
    for (const auto& parameter : parameterTable)
        values[parameter.id] = parameter.defaultValue;
    if (withPreset)
        for (const auto& setting : presetSettings)
            values[setting.id] = setting.value;
    return values;
}

/** The preset's state, as saved from an instance the settings were sent to. */
std::string savePresetState()
{
    Lv2Instance instance (getBundle(), {rate, (int32_t)blockLength});
    std::vector<float> silence (blockLength);
    for (const auto* symbol : {"input_l", "input_r", "sidechain_l", "sidechain_r", "output_l", "output_r"})
        instance.connect (symbol, silence.data());
    instance.connectAtomPorts();
    instance.activate();
    for (const auto& setting : presetSettings)
        instance.setParameter (setting.id, setting.value);
    instance.run (blockLength);
    return instance.saveState();
}

struct RequestCase
{
    const char* name;
    bool presetLoaded;                 // the preset restored into the running instance before the request
    std::string parameter;             // the property asked for; empty: none named
    std::string subject;               // the request's subject; empty: none (the plug-in)
    std::vector<std::string> answered; // the parameters the answer must report (empty: all of them)
    bool answers = true;               // false: the request must go unanswered
};

void PrintTo (const RequestCase& request, std::ostream* stream) { *stream << request.name; }

const RequestCase requestCases[]{
    {"BeforeAnythingChanged", false, {}, {}, {}},
    {"AfterAPresetEveryParameter", true, {}, {}, {}},
    {"AfterAPresetOneParameter", true, ParameterIds::release, {}, {ParameterIds::release}},
    {"WithThePluginAsSubject", true, ParameterIds::mix, GOUGE_LV2_URI, {ParameterIds::mix}},
    {"ForAnotherSubject", true, {}, "urn:vornik:gouge:test-other-subject", {}, false},
    {"ForAPropertyThatIsNoParameter", true, "noSuchParameter", {}, {}, false},
};

class Lv2PatchGet : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P (Lv2PatchGet, AnswersWithTheValuesThePluginHas)
{
    const auto& request = GetParam();
    static const auto presetState = savePresetState();

    Lv2Instance instance (getBundle(), {rate, (int32_t)blockLength});
    ASSERT_TRUE (instance.isValid());
    std::vector<float> silence (blockLength), output (blockLength);
    for (const auto* symbol : {"input_l", "input_r", "sidechain_l", "sidechain_r"})
        instance.connect (symbol, silence.data());
    for (const auto* symbol : {"output_l", "output_r"})
        instance.connect (symbol, output.data());
    instance.connectAtomPorts();
    instance.activate();
    instance.run (blockLength);

    if (request.presetLoaded)
    {
        instance.restoreState (presetState);
        instance.run (blockLength); // reports the restored values
    }

    // Nothing changes, so nothing is reported unless the host asks.
    instance.run (blockLength);
    ASSERT_TRUE (instance.readReportedParameters().empty());

    instance.requestParameters (request.parameter, request.subject);
    instance.run (blockLength);

    std::map<std::string, float> reported;
    for (const auto& [id, value] : instance.readReportedParameters())
        reported[id] = value;

    if (! request.answers)
    {
        EXPECT_TRUE (reported.empty()) << reported.size() << " parameters reported";
        return;
    }

    const auto values = getValues (request.presetLoaded);
    std::vector<std::string> expectedIds = request.answered;
    if (expectedIds.empty())
        for (const auto& [id, value] : values)
            expectedIds.push_back (id);

    EXPECT_EQ (reported.size(), expectedIds.size());
    for (const auto& id : expectedIds)
    {
        const auto& parameter = describeParameter (id);
        if (const auto found = reported.find (id); found == reported.end())
            ADD_FAILURE() << id << " was not reported";
        else
            EXPECT_NEAR (found->second, values.at (id), 1.0e-4f * (parameter.end - parameter.start)) << id;
    }
}

INSTANTIATE_TEST_SUITE_P (Requests, Lv2PatchGet, ::testing::ValuesIn (requestCases),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });
} // namespace
} // namespace gouge::lv2test
