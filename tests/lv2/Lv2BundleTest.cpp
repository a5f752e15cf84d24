// What a host reads in the bundle before it connects anything: which ports are main audio and
// which are the sidechain, what they are called, and what it must offer.
#include "Lv2TestSupport.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/urid/urid.h>

#include <set>

namespace gouge::lv2test
{
namespace
{
struct AudioPortCase
{
    uint32_t index;
    const char* symbol;
    const char* name;
    // Selects which port class is expected, input or output; being an audio port is checked for
    // both.
    bool isInput;
    // Stands for two expectations at once: the side-chain property and the optional connection. A
    // main port must have neither.
    bool isSidechain;
};

// Saved sessions refer to these symbols: they change only with a new plug-in URI.
const AudioPortCase audioPorts[]{
    {0, "input_l", "Input L", true, false},        {1, "input_r", "Input R", true, false},
    {2, "sidechain_l", "Sidechain L", true, true}, {3, "sidechain_r", "Sidechain R", true, true},
    {4, "output_l", "Output L", false, false},     {5, "output_r", "Output R", false, false},
};

void PrintTo (const AudioPortCase& testCase, std::ostream* stream) { *stream << testCase.symbol; }

class Lv2AudioPorts : public ::testing::TestWithParam<AudioPortCase>
{
protected:
    // The node from lilv_new_uri belongs to the caller, so the answer is kept in a bool until the
    // node has been freed.
    bool hasProperty (const LilvPort* port, const char* propertyUri) const
    {
        LilvNode* property = lilv_new_uri (getBundle().getWorld(), propertyUri);
        const bool has = lilv_port_has_property (getBundle().getPlugin(), port, property);
        lilv_node_free (property);
        return has;
    }

    bool isA (const LilvPort* port, const char* classUri) const
    {
        LilvNode* portClass = lilv_new_uri (getBundle().getWorld(), classUri);
        const bool is = lilv_port_is_a (getBundle().getPlugin(), port, portClass);
        lilv_node_free (portClass);
        return is;
    }
};

TEST_P (Lv2AudioPorts, SayWhatTheyCarry)
{
    const auto& expected = GetParam();
    const auto* plugin = getBundle().getPlugin();
    // Lilv returns null for an index the plug-in doesn't have, and the calls below need a real
    // port, hence the ASSERT that ends the test early.
    const LilvPort* port = lilv_plugin_get_port_by_index (plugin, expected.index);
    ASSERT_NE (port, nullptr);

    // The symbol's node stays the port's own and must not be freed, whereas lilv_port_get_name
    // hands back a new node that the caller has to free.
    EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (plugin, port)), expected.symbol);
    LilvNode* name = lilv_port_get_name (plugin, port);
    EXPECT_STREQ (lilv_node_as_string (name), expected.name);
    lilv_node_free (name);

    EXPECT_TRUE (isA (port, LV2_CORE__AudioPort));
    EXPECT_TRUE (isA (port, expected.isInput ? LV2_CORE__InputPort : LV2_CORE__OutputPort));

    // A host wires a sidechain port from another track, and may leave it unconnected.
    EXPECT_EQ (hasProperty (port, LV2_CORE_PREFIX "isSideChain"), expected.isSidechain);
    EXPECT_EQ (hasProperty (port, LV2_CORE__connectionOptional), expected.isSidechain);
}

INSTANTIATE_TEST_SUITE_P (EveryAudioPort, Lv2AudioPorts, ::testing::ValuesIn (audioPorts),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.symbol); });

TEST (Lv2Groups, TheSidechainGroupIsASideChainOfTheMainInput)
{
    auto& bundle = getBundle();
    // A missing port and a port without a group both give an empty string. That is why the main
    // group is asserted not to be empty before anything is compared with it: two missing groups
    // would otherwise count as equal.
    const auto groupOf = [&] (const char* symbol)
    {
        const LilvPort* port = bundle.findPort (symbol);
        if (port == nullptr)
            return std::string();

        LilvNode* groupProperty = lilv_new_uri (bundle.getWorld(), LV2_PORT_GROUPS__group);
        LilvNode* group = lilv_port_get (bundle.getPlugin(), port, groupProperty);
        // The text is copied into a std::string before the node that holds it is freed.
        std::string uri = group != nullptr ? lilv_node_as_string (group) : "";
        lilv_node_free (group);
        lilv_node_free (groupProperty);
        return uri;
    };

    const auto mainGroup = groupOf ("input_l");
    const auto sidechainGroup = groupOf ("sidechain_l");
    ASSERT_FALSE (mainGroup.empty());
    EXPECT_EQ (groupOf ("input_r"), mainGroup);
    EXPECT_EQ (groupOf ("sidechain_r"), sidechainGroup);

    LilvNode* sidechainGroupNode = lilv_new_uri (bundle.getWorld(), sidechainGroup.c_str());
    // The sidechain group is the subject and the main group the object, so a relation stated the
    // wrong way round fails. Comparing with a list of one also fails if a second object is
    // declared.
    EXPECT_EQ (bundle.findObjects (sidechainGroupNode, LV2_PORT_GROUPS__sideChainOf),
               std::vector<std::string>{mainGroup});
    lilv_node_free (sidechainGroupNode);

    // The plug-in's URI node is owned by the plug-in, so unlike sidechainGroupNode it isn't freed
    // here.
    EXPECT_EQ (bundle.findObjects (lilv_plugin_get_uri (bundle.getPlugin()), LV2_PORT_GROUPS__mainInput),
               std::vector<std::string>{mainGroup});
}

TEST (Lv2Features, RequiresOnlyWhatHostsOfferAndWorksInPlace)
{
    const auto* plugin = getBundle().getPlugin();
    LilvNodes* required = lilv_plugin_get_required_features (plugin);
    // A set makes the order in the manifest irrelevant, while the comparison stays exact: a
    // feature too many fails just as one too few does. It holds copies, so the lilv nodes can be
    // freed before the check.
    std::set<std::string> requiredUris;
    LILV_FOREACH (nodes, i, required)
    requiredUris.insert (lilv_node_as_uri (lilv_nodes_get (required, i)));
    lilv_nodes_free (required);

    // The in-place connections the host tests make are allowed only without lv2:inPlaceBroken.
    EXPECT_EQ (requiredUris,
               (std::set<std::string>{LV2_URID__map, LV2_OPTIONS__options, LV2_BUF_SIZE__boundedBlockLength}));
}
} // namespace
} // namespace gouge::lv2test
