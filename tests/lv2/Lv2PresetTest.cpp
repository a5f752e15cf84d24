// The LV2 bundle's factory presets as an LV2 host finds and loads them (lilv, the library behind
// Ardour's and jalv's preset menus): the bundle lists one pset:Preset per preset of the list under
// its name, and each, restored into a new instance, makes the plug-in sound as the processor does
// with the list's values (the ones it gives and the defaults of the ones it leaves out).
#include "FactoryPresets.h"
#include "HostRun.h"
#include "Lv2TestSupport.h"

#include <lilv/lilv.h>

#include <map>
#include <set>

namespace gouge::presets
{
inline void PrintTo (const FactoryPreset& preset, std::ostream* stream) { *stream << preset.name; }
} // namespace gouge::presets

namespace gouge::lv2test
{
namespace
{
constexpr double rate = 48000.0;
constexpr const char* presetClass = "http://lv2plug.in/ns/ext/presets#Preset";
constexpr const char* labelProperty = "http://www.w3.org/2000/01/rdf-schema#label";

const std::vector<presets::FactoryPreset>& getFactoryPresets()
{
    static const auto list = presets::readFactoryPresets (juce::File (GOUGE_PRESET_DATA));
    return list.presets;
}

/** The presets the bundle lists for the plug-in, by label, each as lilv's state of it. */
std::map<std::string, std::string> findBundlePresets()
{
    auto& bundle = getBundle();
    auto* world = bundle.getWorld();
    auto& urids = bundle.getUrids();
    LilvNode* presetType = lilv_new_uri (world, presetClass);
    LilvNode* label = lilv_new_uri (world, labelProperty);

    std::map<std::string, std::string> found;
    LilvNodes* related = lilv_plugin_get_related (bundle.getPlugin(), presetType);
    LILV_FOREACH (nodes, i, related)
    {
        const LilvNode* preset = lilv_nodes_get (related, i);
        lilv_world_load_resource (world, preset);

        LilvNode* name = lilv_world_get (world, preset, label, nullptr);
        LilvState* state = lilv_state_new_from_world (world, urids.getMap(), preset);
        if (name != nullptr && state != nullptr)
        {
            char* text = lilv_state_to_string (world, urids.getMap(), urids.getUnmap(), state,
                                               lilv_node_as_uri (preset), nullptr);
            found[lilv_node_as_string (name)] = text != nullptr ? text : "";
            lilv_free (text);
        }
        lilv_state_free (state);
        lilv_node_free (name);
    }

    lilv_nodes_free (related);
    lilv_node_free (label);
    lilv_node_free (presetType);
    return found;
}

const std::map<std::string, std::string>& getBundlePresets()
{
    static const auto found = findBundlePresets();
    return found;
}

const BassAndKicks& getInputs()
{
    static const BassAndKicks inputs (rate, (size_t)(0.6 * rate));
    return inputs;
}
} // namespace

TEST (Lv2Presets, TheBundleListsEachPresetOfTheListByName)
{
    ASSERT_FALSE (getFactoryPresets().empty()) << "the preset list did not read: " << GOUGE_PRESET_DATA;

    std::set<std::string> expected{"Default"}; // the plug-in's one program, which JUCE's wrapper lists too
    for (const auto& preset : getFactoryPresets())
        expected.insert (preset.name.toStdString());

    std::set<std::string> listed;
    for (const auto& [name, state] : getBundlePresets())
        listed.insert (name);

    EXPECT_EQ (listed, expected);
}

class Lv2Preset : public ::testing::TestWithParam<presets::FactoryPreset>
{
};

TEST_P (Lv2Preset, RestoredInANewInstanceSoundsAsItsValues)
{
    const auto& preset = GetParam();
    const auto found = getBundlePresets().find (preset.name.toStdString());
    ASSERT_NE (found, getBundlePresets().end()) << preset.name;

    const auto& inputs = getInputs();
    HostBehaviour loadsThePreset;
    loadsThePreset.savedState = found->second;
    const auto hosted = runInHost (getBundle(), {rate, varyingBlocks}, loadsThePreset, inputs.bass, &inputs.kicks);

    // The values set on a new processor, as a host sends them. A value equal to its default is set
    // too; Amount's default is the exception that shows here: a processor holds 60 exactly until a
    // state restores it, and any saved state (a preset's too) holds 60 as its step grid rounds it,
    // 60.0000038, one float step above. Such a preset sounds alike within a float's rounding, but
    // not bit for bit, so the shipped presets all give Amount a value of their own.
    Schedule withValues{rate, varyingBlocks};
    for (const auto& value : preset.values)
        withValues.changes.push_back ({0, {value.parameterId.toStdString(), value.value}});

    expectSameSamples (hosted, processDirectly (withValues, inputs.bass, &inputs.kicks));
    EXPECT_FALSE (sameSamples (hosted, processDirectly ({rate, varyingBlocks}, inputs.bass, &inputs.kicks)))
        << "the preset sounds as the defaults do";
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, Lv2Preset, ::testing::ValuesIn (getFactoryPresets()),
                          [] (const auto& info)
                          { return info.param.slug().replaceCharacter ('-', '_').toStdString(); });
} // namespace gouge::lv2test
