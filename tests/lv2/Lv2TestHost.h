#pragma once

// A small LV2 host on lilv, written the way a plain C/C++ host is (no JUCE): it maps URIs,
// offers the options and features a host offers, connects ports by symbol, sends parameter
// changes as patch:Set messages on the control port and saves state through lilv.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gouge::lv2test
{
/** The host's URI map, handed to the plug-in as urid:map and urid:unmap. */
class UridMap
{
public:
    UridMap();

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;

    LV2_URID_Map* getMap() noexcept { return &mapFeatureData; }
    LV2_URID_Unmap* getUnmap() noexcept { return &unmapFeatureData; }

private:
    std::vector<std::unique_ptr<std::string>> uris; // urid n is uris[n - 1]
    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map mapFeatureData;
    LV2_URID_Unmap unmapFeatureData;
};

/** The built bundle, loaded into a lilv world of its own. */
class Lv2Bundle
{
public:
    Lv2Bundle();
    ~Lv2Bundle();

    Lv2Bundle (const Lv2Bundle&) = delete;
    Lv2Bundle& operator= (const Lv2Bundle&) = delete;

    LilvWorld* getWorld() const noexcept { return world; }
    const LilvPlugin* getPlugin() const noexcept { return plugin; }
    UridMap& getUrids() noexcept { return urids; }

    /** The port with this symbol, or nullptr. */
    const LilvPort* findPort (const std::string& symbol) const;
    uint32_t getPortIndex (const std::string& symbol) const;

    /** The parameter (a patch property of the plug-in) with this id, as its full URI. */
    std::string getParameterUri (const std::string& parameterId) const;

    /** True when the plug-in lists uri among its patch:writable properties. */
    bool isWritableParameter (const std::string& uri) const;

    /** The objects of (subject, predicate) in the bundle's data, as strings. */
    std::vector<std::string> findObjects (const LilvNode* subject, const char* predicateUri) const;

private:
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    UridMap urids;
};

/** What a host offers at instantiation; the defaults are what a well-behaved host offers. */
struct HostOffer
{
    HostOffer (double rate = 48000.0, int32_t maxBlock = 512)
        : sampleRate (rate)
        , maxBlockLength (maxBlock)
    {
    }

    double sampleRate;
    int32_t maxBlockLength;
    bool offerUridMap = true;
    bool offerOptions = true;
    bool offerBoundedBlockLength = true;
    bool offerMaxBlockLength = true;

    /** When set, maxBlockLength is offered as an atom of this type and size instead of an Int. */
    std::optional<std::string> maxBlockLengthType;
    std::vector<uint8_t> maxBlockLengthBody;
};

/** One value of the plug-in's state as its state interface hands it to a host, or a host hands it back. */
struct StoredValue
{
    std::string key;  // the property's URI
    std::string type; // the value's type URI (atom:String, ...)
    std::vector<uint8_t> body;
    uint32_t flags = 0;
};

/** One instance of the plug-in with its features, its atom buffers and its ports. */
class Lv2Instance
{
public:
    Lv2Instance (Lv2Bundle& bundle, const HostOffer& offer = {});
    ~Lv2Instance();

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    /** False when the plug-in refused to instantiate. */
    bool isValid() const noexcept { return instance != nullptr; }
    LilvInstance* get() const noexcept { return instance; }

    void connect (const std::string& symbol, void* data);
    void connectAtomPorts(); // the control input and the notification output
    void activate();
    void deactivate();

    /** Sends the queued patch:Set messages (if the control port is connected) and runs. */
    void run (uint32_t numSamples);

    /** Queues a patch:Set of the parameter (a plain value, as the manifest describes it) for the next run. */
    void setParameter (const std::string& parameterId, float plainValue);

    /** Queues a patch:Get for the next run, as a host asks for property values before it shows its
        controls: for one parameter, or for every property when parameterId is empty. subjectUri, when
        not empty, names the message's subject (otherwise it has none, which means the plug-in). */
    void requestParameters (const std::string& parameterId = {}, const std::string& subjectUri = {});

    /** The patch:Set messages the plug-in wrote on its notification output in the last run, in
        order: what a host such as Ardour learns of the parameters' values (parameter ID, plain value). */
    std::vector<std::pair<std::string, float>> readReportedParameters();

    /** The plug-in's state as a host saves it into a session, and its restore into this instance. */
    std::string saveState();
    void restoreState (const std::string& savedState);

    /** The state's values as the plug-in's state interface stores them, with no session around them. */
    std::vector<StoredValue> storeValues();

    /** Hands these values to the plug-in's state interface as a host's retrieve function does (a
        key it was not given is missing) and returns the status the plug-in answers: what lilv
        does not tell its caller. */
    LV2_State_Status restoreValues (const std::vector<StoredValue>& values);

private:
    void writeControlInput();

    Lv2Bundle& bundle;
    std::vector<LV2_Options_Option> options;
    std::vector<uint8_t> maxBlockLengthBody;
    int32_t maxBlockLength, nominalBlockLength, sequenceSize;
    float sampleRate;
    std::vector<LV2_Feature> featureData;
    std::vector<const LV2_Feature*> features;
    LilvInstance* instance = nullptr;
    bool active = false;

    LV2_Atom_Forge forge; // set up (its URIs mapped) once: run() does not allocate
    LV2_URID chunkType, patchSet, patchGet, patchSubject, patchProperty, patchValue, floatType, uridType;
    std::vector<uint64_t> controlInput, notifyOutput; // atom sequences, 64-bit aligned
    std::vector<std::pair<LV2_URID, float>> pendingParameters;
    std::vector<std::pair<LV2_URID, LV2_URID>> pendingRequests; // (subject, property), 0 for none
};
} // namespace gouge::lv2test
