#pragma once

// A small CLAP host written on the CLAP headers alone, the way a plain C/C++ host is (no JUCE):
// it opens the bundle through clap_entry, makes the plug-in from the factory, offers the host
// extensions a desktop host offers (thread check, timers, params, state, gui, log, and on Linux
// file descriptors) and drives the plug-in's own extensions. It is written apart from clap-helpers
// on purpose: the wrapper under test is built on clap-helpers (its plug-in glue, its checks of the
// host), so a host built on the same helpers' event lists and checking host would share their
// reading of the CLAP headers and could not catch a fault in it.
#include "ClapModule.h"
#include "ClapSystemLoop.h"

#include <clap/clap.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gouge::claptest
{
/** The built bundle: the module opened, its entry initialised; closed in reverse. */
class ClapBundle
{
public:
    explicit ClapBundle (const std::string& path);
    ~ClapBundle();

    ClapBundle (const ClapBundle&) = delete;
    ClapBundle& operator= (const ClapBundle&) = delete;

    const clap_plugin_entry* getEntry() const noexcept { return entry; }
    const clap_plugin_factory* getFactory() const noexcept { return factory; }

private:
    ClapModule module;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;
};

/** A value event for the plug-in: a parameter (by CLAP id) set to a plain value at a sample of a block. */
struct ParameterEvent
{
    uint32_t time;
    clap_id parameter;
    double value;
};

/** The events a host hands in: a list it owns, read through clap_input_events. */
class InputEvents
{
public:
    explicit InputEvents (const std::vector<ParameterEvent>& events);
    const clap_input_events* get() const noexcept { return &list; }

private:
    std::vector<clap_event_param_value> events;
    clap_input_events list;
};

/** What the plug-in hands out: kept, by type. */
class OutputEvents
{
public:
    OutputEvents();
    const clap_output_events* get() const noexcept { return &list; }
    std::vector<uint16_t> types;

private:
    clap_output_events list;
};

/** One parameter as the plug-in describes it. */
struct ParameterInfo
{
    clap_id id;
    std::string name;
    double minimum, maximum, defaultValue;
    uint32_t flags;
};

/** One instance of the plug-in and the host around it. */
class ClapInstance
{
public:
    ClapInstance (const ClapBundle& bundle, const char* pluginId);
    ~ClapInstance();

    ClapInstance (const ClapInstance&) = delete;
    ClapInstance& operator= (const ClapInstance&) = delete;

    const clap_plugin* get() const noexcept { return plugin; }

    /** An extension of the plug-in, or nullptr. */
    template <typename Extension> const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    std::vector<ParameterInfo> parameters() const;
    /** The parameter with this name; fails the test when there is none. */
    clap_id parameterNamed (const std::string& name) const;
    double parameterValue (clap_id parameter) const;
    std::string valueToText (clap_id parameter, double value) const;
    bool textToValue (clap_id parameter, const std::string& text, double& value) const;
    /** params.flush with these events at time 0. */
    void flush (const std::vector<ParameterEvent>& events);

    bool activate (double sampleRate, uint32_t maxBlock);
    void deactivate();
    bool isActive() const noexcept { return active; }

    /** One block: main input and output, the sidechain when not nullptr, and the events. */
    clap_process_status process (const float* const* mainIn, float* const* mainOut, const float* const* sidechain,
                                 uint32_t numSamples, const std::vector<ParameterEvent>& events);
    /** One block as the caller built it, on the audio thread's side of the thread check. */
    clap_process_status process (const clap_process& block);

    std::vector<uint8_t> saveState();
    bool loadState (const std::vector<uint8_t>& bytes);

    /** One turn of the host's main loop: the timers the plug-in registered, each run once, then the
        system's share (ClapSystemLoop.h). */
    void runMainLoopOnce();
    size_t registeredTimerCount() const noexcept { return timers.size(); }
    SystemLoop& getSystemLoop() noexcept { return systemLoop; }

    // What the plug-in asked of the host.
    int restartRequests = 0, callbackRequests = 0, flushRequests = 0, rescanRequests = 0;

    /** While set, the plug-in's "host misbehaving" logs are counted, not failures: a test that breaks
        a rule on purpose. */
    bool misbehavingOnPurpose = false;
    int misbehaviourReports = 0;

private:
    static const void* getHostExtension (const clap_host*, const char* id);
    static ClapInstance& of (const clap_host* host) { return *static_cast<ClapInstance*> (host->host_data); }

    clap_host host;
    const clap_plugin* plugin = nullptr;
    bool active = false, processing = false;
    std::map<clap_id, uint32_t> timers; // id -> period in ms
    SystemLoop systemLoop;
    clap_id nextTimerId = 1;
    int64_t steadyTime = 0;
};
} // namespace gouge::claptest
