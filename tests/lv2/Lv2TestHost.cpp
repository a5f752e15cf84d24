#include "Lv2TestHost.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <cstring>
#include <stdexcept>

namespace gouge::lv2test
{
//==============================================================================
UridMap::UridMap()
{
    mapFeatureData.handle = this;
    mapFeatureData.map = [] (LV2_URID_Map_Handle handle, const char* uri)
    { return static_cast<UridMap*> (handle)->map (uri); };
    unmapFeatureData.handle = this;
    unmapFeatureData.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    { return static_cast<UridMap*> (handle)->unmap (urid); };
}

LV2_URID UridMap::map (const char* uri)
{
    if (const auto found = urids.find (uri); found != urids.end())
        return found->second;

    uris.push_back (std::make_unique<std::string> (uri));
    const auto urid = static_cast<LV2_URID> (uris.size());
    urids.emplace (uri, urid);
    return urid;
}

const char* UridMap::unmap (LV2_URID urid) const
{
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1]->c_str() : nullptr;
}

//==============================================================================
Lv2Bundle::Lv2Bundle()
    : world (lilv_world_new())
{
    LilvNode* bundleUri = lilv_new_file_uri (world, nullptr, GOUGE_LV2_BUNDLE "/");
    lilv_world_load_bundle (world, bundleUri);
    lilv_node_free (bundleUri);

    LilvNode* pluginUri = lilv_new_uri (world, GOUGE_LV2_URI);
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
    lilv_node_free (pluginUri);

    if (plugin == nullptr)
        throw std::runtime_error ("no plug-in " GOUGE_LV2_URI " in " GOUGE_LV2_BUNDLE);

    lilv_plugin_get_num_ports (plugin); // loads the plug-in's own data (dsp.ttl)
}

Lv2Bundle::~Lv2Bundle() { lilv_world_free (world); }

const LilvPort* Lv2Bundle::findPort (const std::string& symbol) const
{
    LilvNode* symbolNode = lilv_new_string (world, symbol.c_str());
    const LilvPort* port = lilv_plugin_get_port_by_symbol (plugin, symbolNode);
    lilv_node_free (symbolNode);
    return port;
}

uint32_t Lv2Bundle::getPortIndex (const std::string& symbol) const
{
    const LilvPort* port = findPort (symbol);
    if (port == nullptr)
        throw std::runtime_error ("the plug-in has no port " + symbol);

    return lilv_port_get_index (plugin, port);
}

std::string Lv2Bundle::getParameterUri (const std::string& parameterId) const
{
    return std::string (GOUGE_LV2_URI) + ":" + parameterId;
}

bool Lv2Bundle::isWritableParameter (const std::string& uri) const
{
    for (const auto& writable : findObjects (lilv_plugin_get_uri (plugin), LV2_PATCH__writable))
        if (writable == uri)
            return true;

    return false;
}

std::vector<std::string> Lv2Bundle::findObjects (const LilvNode* subject, const char* predicateUri) const
{
    LilvNode* predicate = lilv_new_uri (world, predicateUri);
    LilvNodes* objects = lilv_world_find_nodes (world, subject, predicate, nullptr);
    std::vector<std::string> result;

    LILV_FOREACH (nodes, i, objects)
    result.emplace_back (lilv_node_as_string (lilv_nodes_get (objects, i)));

    lilv_nodes_free (objects);
    lilv_node_free (predicate);
    return result;
}

//==============================================================================
namespace
{
constexpr size_t atomBufferBytes = 1 << 16;

LV2_Atom_Sequence* asSequence (std::vector<uint64_t>& buffer)
{
    return reinterpret_cast<LV2_Atom_Sequence*> (buffer.data());
}
} // namespace

Lv2Instance::Lv2Instance (Lv2Bundle& bundleToUse, const HostOffer& offer)
    : bundle (bundleToUse)
    , maxBlockLengthBody (offer.maxBlockLengthBody)
    , maxBlockLength (offer.maxBlockLength)
    , nominalBlockLength (offer.maxBlockLength)
    , sequenceSize ((int32_t)atomBufferBytes)
    , sampleRate ((float)offer.sampleRate)
    , chunkType (bundle.getUrids().map (LV2_ATOM__Chunk))
    , patchSet (bundle.getUrids().map (LV2_PATCH__Set))
    , patchGet (bundle.getUrids().map (LV2_PATCH__Get))
    , patchSubject (bundle.getUrids().map (LV2_PATCH__subject))
    , patchProperty (bundle.getUrids().map (LV2_PATCH__property))
    , patchValue (bundle.getUrids().map (LV2_PATCH__value))
    , floatType (bundle.getUrids().map (LV2_ATOM__Float))
    , uridType (bundle.getUrids().map (LV2_ATOM__URID))
    , controlInput (atomBufferBytes / sizeof (uint64_t))
    , notifyOutput (atomBufferBytes / sizeof (uint64_t))
{
    auto& urids = bundle.getUrids();
    lv2_atom_forge_init (&forge, urids.getMap());
    const auto intType = urids.map (LV2_ATOM__Int);
    const auto option = [&] (const char* key, LV2_URID type, uint32_t size, const void* value) {
        options.push_back ({LV2_OPTIONS_INSTANCE, 0, urids.map (key), size, type, value});
    };

    option (LV2_PARAMETERS__sampleRate, urids.map (LV2_ATOM__Float), sizeof (float), &sampleRate);
    if (offer.offerMaxBlockLength)
    {
        if (offer.maxBlockLengthType.has_value())
            option (LV2_BUF_SIZE__maxBlockLength, urids.map (offer.maxBlockLengthType->c_str()),
                    (uint32_t)maxBlockLengthBody.size(), maxBlockLengthBody.data());
        else
            option (LV2_BUF_SIZE__maxBlockLength, intType, sizeof (int32_t), &maxBlockLength);
    }
    option (LV2_BUF_SIZE__nominalBlockLength, intType, sizeof (int32_t), &nominalBlockLength);
    option (LV2_BUF_SIZE__sequenceSize, intType, sizeof (int32_t), &sequenceSize);
    options.push_back ({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

    if (offer.offerUridMap)
    {
        featureData.push_back ({LV2_URID__map, urids.getMap()});
        featureData.push_back ({LV2_URID__unmap, urids.getUnmap()});
    }
    if (offer.offerOptions)
        featureData.push_back ({LV2_OPTIONS__options, options.data()});
    if (offer.offerBoundedBlockLength)
        featureData.push_back ({LV2_BUF_SIZE__boundedBlockLength, nullptr});

    for (const auto& feature : featureData)
        features.push_back (&feature);
    features.push_back (nullptr);

    instance = lilv_plugin_instantiate (bundle.getPlugin(), offer.sampleRate, features.data());
}

Lv2Instance::~Lv2Instance()
{
    if (instance == nullptr)
        return;

    if (active)
        lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
}

void Lv2Instance::connect (const std::string& symbol, void* data)
{
    lilv_instance_connect_port (instance, bundle.getPortIndex (symbol), data);
}

void Lv2Instance::connectAtomPorts()
{
    connect ("in", controlInput.data());
    connect ("out", notifyOutput.data());
}

void Lv2Instance::activate()
{
    lilv_instance_activate (instance);
    active = true;
}

void Lv2Instance::deactivate()
{
    lilv_instance_deactivate (instance);
    active = false;
}

void Lv2Instance::setParameter (const std::string& parameterId, float plainValue)
{
    const auto uri = bundle.getParameterUri (parameterId);
    if (! bundle.isWritableParameter (uri))
        throw std::runtime_error ("the plug-in does not list " + uri + " as a writable parameter");

    pendingParameters.emplace_back (bundle.getUrids().map (uri.c_str()), plainValue);
}

void Lv2Instance::requestParameters (const std::string& parameterId, const std::string& subjectUri)
{
    auto& urids = bundle.getUrids();
    const auto subject = subjectUri.empty() ? LV2_URID{} : urids.map (subjectUri.c_str());
    const auto property = parameterId.empty() ? LV2_URID{} : urids.map (bundle.getParameterUri (parameterId).c_str());
    pendingRequests.emplace_back (subject, property);
}

std::vector<std::pair<std::string, float>> Lv2Instance::readReportedParameters()
{
    std::vector<std::pair<std::string, float>> reported;
    const auto* sequence = asSequence (notifyOutput);
    if (sequence->atom.type != bundle.getUrids().map (LV2_ATOM__Sequence))
        return reported;

    const auto prefix = bundle.getParameterUri ("");
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (! lv2_atom_forge_is_object_type (&forge, event->body.type))
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, patchProperty, &property, patchValue, &value, 0);
        if (object->body.otype != patchSet || property == nullptr || property->type != uridType || value == nullptr ||
            value->type != floatType)
            continue;

        const auto* uri = bundle.getUrids().unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
        if (uri != nullptr && std::string (uri).rfind (prefix, 0) == 0)
            reported.emplace_back (std::string (uri).substr (prefix.size()),
                                   reinterpret_cast<const LV2_Atom_Float*> (value)->body);
    }

    return reported;
}

void Lv2Instance::writeControlInput()
{
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlInput.data()), atomBufferBytes);

    LV2_Atom_Forge_Frame sequenceFrame;
    lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

    for (const auto& [property, value] : pendingParameters)
    {
        LV2_Atom_Forge_Frame objectFrame;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &objectFrame, 0, patchSet);
        lv2_atom_forge_key (&forge, patchProperty);
        lv2_atom_forge_urid (&forge, property);
        lv2_atom_forge_key (&forge, patchValue);
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &objectFrame);
    }

    for (const auto& [subject, property] : pendingRequests)
    {
        LV2_Atom_Forge_Frame objectFrame;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &objectFrame, 0, patchGet);
        if (subject != 0)
        {
            lv2_atom_forge_key (&forge, patchSubject);
            lv2_atom_forge_urid (&forge, subject);
        }
        if (property != 0)
        {
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, property);
        }
        lv2_atom_forge_pop (&forge, &objectFrame);
    }

    lv2_atom_forge_pop (&forge, &sequenceFrame);
    pendingParameters.clear();
    pendingRequests.clear();

    // The notification output: an empty chunk of the buffer's capacity for the plug-in to fill.
    auto* notify = asSequence (notifyOutput);
    notify->atom.type = chunkType;
    notify->atom.size = (uint32_t)(atomBufferBytes - sizeof (LV2_Atom));
}

void Lv2Instance::run (uint32_t numSamples)
{
    writeControlInput();
    lilv_instance_run (instance, numSamples);
}

std::string Lv2Instance::saveState()
{
    auto& urids = bundle.getUrids();
    LilvState* state =
        lilv_state_new_from_instance (bundle.getPlugin(), instance, urids.getMap(), nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    char* text = lilv_state_to_string (bundle.getWorld(), urids.getMap(), urids.getUnmap(), state,
                                       "urn:vornik:gouge:test-state", nullptr);
    std::string result (text != nullptr ? text : "");
    lilv_free (text);
    lilv_state_free (state);
    return result;
}

void Lv2Instance::restoreState (const std::string& savedState)
{
    auto& urids = bundle.getUrids();
    LilvState* state = lilv_state_new_from_string (bundle.getWorld(), urids.getMap(), savedState.c_str());
    if (state == nullptr)
        throw std::runtime_error ("lilv could not read the saved state");

    lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
    lilv_state_free (state);
}

namespace
{
struct StateValues
{
    UridMap& urids;
    std::vector<StoredValue> values;
};

const LV2_State_Interface& getStateInterface (LilvInstance* instance)
{
    const auto* state =
        static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    if (state == nullptr || state->save == nullptr || state->restore == nullptr)
        throw std::runtime_error ("the plug-in has no state interface");
    return *state;
}
} // namespace

std::vector<StoredValue> Lv2Instance::storeValues()
{
    const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                           uint32_t flags) -> LV2_State_Status
    {
        auto& state = *static_cast<StateValues*> (handle);
        const auto* bytes = static_cast<const uint8_t*> (value);
        state.values.push_back ({state.urids.unmap (key), state.urids.unmap (type), {bytes, bytes + size}, flags});
        return LV2_STATE_SUCCESS;
    };

    StateValues state{bundle.getUrids(), {}};
    const auto status = getStateInterface (instance).save (lilv_instance_get_handle (instance), store, &state,
                                                           LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    if (status != LV2_STATE_SUCCESS)
        throw std::runtime_error ("the plug-in did not save its state");
    return state.values;
}

LV2_State_Status Lv2Instance::restoreValues (const std::vector<StoredValue>& values)
{
    const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                              uint32_t* flags) -> const void*
    {
        auto& state = *static_cast<StateValues*> (handle);
        for (const auto& value : state.values)
        {
            if (state.urids.map (value.key.c_str()) != key)
                continue;

            *size = value.body.size();
            *type = state.urids.map (value.type.c_str());
            *flags = value.flags;
            static const uint8_t noBytes = 0; // a value of no bytes is there all the same
            return value.body.empty() ? &noBytes : value.body.data();
        }

        return nullptr;
    };

    StateValues state{bundle.getUrids(), values};
    return getStateInterface (instance).restore (lilv_instance_get_handle (instance), retrieve, &state,
                                                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
}
} // namespace gouge::lv2test
