/*
 * Plays the host side of CLAP for a plug-in under test. ClapBundle loads the module and its
 * factory, ClapInstance builds one plug-in from it, and host callbacks find their way back to that
 * instance through host_data. Calls follow CLAP's life cycle: activate, blocks through process,
 * deactivate, destroy, with processing started on the first block. One thread can play both main
 * and audio thread, because the thread check answers from mainThread and inProcess, which the
 * instance sets around its calls.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <thread>

namespace gouge::claptest
{
namespace
{
// Set by the ClapInstance constructor and shared by all instances: the thread that built the
// newest one counts as the main thread.
std::thread::id mainThread;
thread_local bool inProcess = false; // the audio thread is whichever thread is inside process()
} // namespace

//==============================================================================
ClapBundle::ClapBundle (const std::string& path)
    : module (path)
{
    if (! module.isOpen())
    {
        // gtest's fatal assertions cannot be used in a constructor, so a failure is recorded and
        // the constructor returns with entry and factory null.
        ADD_FAILURE() << "cannot open " << path << ": " << module.getError();
        return;
    }

    entry = static_cast<const clap_plugin_entry*> (module.findSymbol ("clap_entry"));
    if (entry == nullptr)
    {
        ADD_FAILURE() << path << " exports no clap_entry";
        return;
    }

    if (! entry->init (path.c_str()))
    {
        ADD_FAILURE() << "clap_entry.init refused " << path;
        // After a refused init CLAP allows no deinit; a null entry makes the destructor skip it.
        entry = nullptr;
        return;
    }

    factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    EXPECT_NE (factory, nullptr) << "no plug-in factory";
}

ClapBundle::~ClapBundle()
{
    if (entry != nullptr)
        entry->deinit();
}

//==============================================================================
InputEvents::InputEvents (const std::vector<ParameterEvent>& parameterEvents)
{
    for (const auto& event : parameterEvents)
    {
        // The braces also zero header.flags. Events keep the caller's order and are not sorted
        // here, while CLAP wants ascending times, so callers must list them that way.
        clap_event_param_value value{};
        value.header.size = sizeof (clap_event_param_value);
        value.header.time = event.time;
        value.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        value.header.type = CLAP_EVENT_PARAM_VALUE;
        value.param_id = event.parameter;
        value.cookie = nullptr; // a host that keeps no cookies: the plug-in finds the parameter by id
        // -1 is CLAP's wildcard: the change is for the parameter as a whole, not for one note,
        // port, channel or key.
        value.note_id = -1;
        value.port_index = -1;
        value.channel = -1;
        value.key = -1;
        value.value = event.value;
        events.push_back (value);
    }

    // The callbacks reach the vector through ctx, so this object must stay where it was built and
    // outlive the call it is passed to; a copy's list would still point at the original.
    list.ctx = this;
    list.size = [] (const clap_input_events* self)
    { return (uint32_t) static_cast<const InputEvents*> (self->ctx)->events.size(); };
    list.get = [] (const clap_input_events* self, uint32_t index) -> const clap_event_header_t*
    {
        // The vector does not change after construction, so the header pointers handed out stay
        // valid as long as the object lives.
        const auto& all = static_cast<const InputEvents*> (self->ctx)->events;
        return index < all.size() ? &all[index].header : nullptr;
    };
}

OutputEvents::OutputEvents()
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events* self, const clap_event_header_t* event)
    {
        // Just the type is copied, so nothing here refers to the plug-in's event once try_push
        // returns. The list never reports itself full.
        static_cast<OutputEvents*> (self->ctx)->types.push_back (event->type);
        return true;
    };
}

//==============================================================================
namespace
{
// First main thread, then audio thread. While inProcess is set the calling thread stops being main
// and becomes audio, so the two answers are never both true.
const clap_host_thread_check threadCheck{[] (const clap_host_t*)
                                         { return std::this_thread::get_id() == mainThread && ! inProcess; },
                                         [] (const clap_host_t*) { return inProcess; }};

const clap_host_log hostLog{
    [] (const clap_host_t* host, clap_log_severity severity, const char* message)
    {
        std::cerr << "plug-in log (" << severity << "): " << message << '\n';
        // The plug-in says the host broke a rule, or it broke one itself.
        auto& instance = *static_cast<ClapInstance*> (host->host_data);
        // The flag excuses host-misbehaving reports alone: a plugin-misbehaving message still
        // takes the else branch and fails the test.
        if (severity == CLAP_LOG_HOST_MISBEHAVING && instance.misbehavingOnPurpose)
            ++instance.misbehaviourReports;
        else
            EXPECT_TRUE (severity != CLAP_LOG_HOST_MISBEHAVING && severity != CLAP_LOG_PLUGIN_MISBEHAVING) << message;
    }};

const clap_host_state hostState{[] (const clap_host_t*) {}};
const clap_host_latency hostLatency{[] (const clap_host_t*) {}};
const clap_host_gui hostGui{[] (const clap_host_t*) {}, [] (const clap_host_t*, uint32_t, uint32_t) { return true; },
                            [] (const clap_host_t*) { return true; }, [] (const clap_host_t*) { return true; },
                            [] (const clap_host_t*, bool) {}};
const clap_host_audio_ports hostAudioPorts{[] (const clap_host_t*, uint32_t) { return false; },
                                           [] (const clap_host_t*, uint32_t) {}};
} // namespace

const void* ClapInstance::getHostExtension (const clap_host* host, const char* id)
{
    // Static, because the plug-in may keep the pointer after this call returns; inside the member
    // function, because the lambdas use the private of().
    static const clap_host_params params{[] (const clap_host_t* self, clap_param_rescan_flags)
                                         { ++of (self).rescanRequests; },
                                         [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
                                         [] (const clap_host_t* self) { ++of (self).flushRequests; }};

    static const clap_host_timer_support timerSupport{[] (const clap_host_t* self, uint32_t periodMs, clap_id* timerId)
                                                      {
                                                          auto& instance = of (self);
                                                          *timerId = instance.nextTimerId++;
                                                          // Ids count up from 1 and are not reused, so an id
                                                          // the plug-in has unregistered cannot come to mean a
                                                          // newer timer.
                                                          instance.timers[*timerId] = periodMs;
                                                          return true;
                                                      },
                                                      [] (const clap_host_t* self, clap_id timerId)
                                                      { return of (self).timers.erase (timerId) == 1; }};

    (void)host;
    const std::pair<const char*, const void*> offered[]{{CLAP_EXT_THREAD_CHECK, &threadCheck},
                                                        {CLAP_EXT_LOG, &hostLog},
                                                        {CLAP_EXT_PARAMS, &params},
                                                        {CLAP_EXT_STATE, &hostState},
                                                        {CLAP_EXT_LATENCY, &hostLatency},
                                                        {CLAP_EXT_GUI, &hostGui},
                                                        {CLAP_EXT_AUDIO_PORTS, &hostAudioPorts},
                                                        {CLAP_EXT_TIMER_SUPPORT, &timerSupport}};
    for (const auto& [name, extension] : offered)
        if (std::strcmp (name, id) == 0)
            return extension;
    return SystemLoop::hostExtension (id);
}

ClapInstance::ClapInstance (const ClapBundle& bundle, const char* pluginId)
{
    // Comes before create_plugin, as the host fields do: from its creation on the plug-in may call
    // back, and the callbacks need mainThread and host_data.
    mainThread = std::this_thread::get_id();

    host = {};
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "gouge CLAP test host";
    host.vendor = "Vornik";
    host.url = "";
    host.version = "1";
    host.get_extension = getHostExtension;
    host.request_restart = [] (const clap_host_t* self) { ++of (self).restartRequests; };
    host.request_process = [] (const clap_host_t*) {};
    host.request_callback = [] (const clap_host_t* self) { ++of (self).callbackRequests; };

    if (bundle.getFactory() == nullptr)
        return;

    // A null result is not reported here; get() then returns nullptr, and the test decides whether
    // that is a failure.
    plugin = bundle.getFactory()->create_plugin (bundle.getFactory(), &host, pluginId);
    if (plugin != nullptr && ! plugin->init (plugin))
    {
        ADD_FAILURE() << "the plug-in's init failed";
        // CLAP has the host destroy a plug-in whose init failed. Clearing the pointer keeps the
        // destructor from destroying it again.
        plugin->destroy (plugin);
        plugin = nullptr;
    }
}

ClapInstance::~ClapInstance()
{
    if (plugin == nullptr)
        return;
    // CLAP forbids destroying an active plug-in; deactivate also stops processing if it was
    // started.
    if (active)
        deactivate();
    plugin->destroy (plugin);
}

std::vector<ParameterInfo> ClapInstance::parameters() const
{
    std::vector<ParameterInfo> found;
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    if (params == nullptr)
        return found;

    for (uint32_t index = 0; index < params->count (plugin); ++index)
    {
        clap_param_info info{};
        // An index the plug-in refuses is left out, so positions in the result need not equal CLAP
        // indices.
        if (params->get_info (plugin, index, &info))
            found.push_back ({info.id, info.name, info.min_value, info.max_value, info.default_value, info.flags});
    }
    return found;
}

clap_id ClapInstance::parameterNamed (const std::string& name) const
{
    for (const auto& parameter : parameters())
        if (parameter.name == name)
            return parameter.id;

    ADD_FAILURE() << "no parameter named " << name;
    return CLAP_INVALID_ID;
}

double ClapInstance::parameterValue (clap_id parameter) const
{
    double value = -1.0;
    EXPECT_TRUE (extension<clap_plugin_params> (CLAP_EXT_PARAMS)->get_value (plugin, parameter, &value));
    return value;
}

std::string ClapInstance::valueToText (clap_id parameter, double value) const
{
    char text[CLAP_NAME_SIZE] = {};
    if (! extension<clap_plugin_params> (CLAP_EXT_PARAMS)->value_to_text (plugin, parameter, value, text, sizeof text))
        return "(refused)";
    // strnlen keeps the length within the buffer even if the plug-in writes no terminator.
    return {text, strnlen (text, sizeof text)};
}

bool ClapInstance::textToValue (clap_id parameter, const std::string& text, double& value) const
{
    return extension<clap_plugin_params> (CLAP_EXT_PARAMS)->text_to_value (plugin, parameter, text.c_str(), &value);
}

void ClapInstance::flush (const std::vector<ParameterEvent>& events)
{
    const InputEvents in (events);
    OutputEvents out;
    // Runs with inProcess false, so the plug-in sees the main thread, the side CLAP gives flush
    // while the plug-in is inactive. Events pushed to out are dropped.
    extension<clap_plugin_params> (CLAP_EXT_PARAMS)->flush (plugin, in.get(), out.get());
}

bool ClapInstance::activate (double sampleRate, uint32_t maxBlock)
{
    active = plugin->activate (plugin, sampleRate, 1, maxBlock);
    return active;
}

void ClapInstance::deactivate()
{
    // Processing starts with the first block, so an instance activated but never run has nothing
    // to stop. CLAP wants stop_processing before deactivate.
    if (processing)
    {
        inProcess = true; // stop_processing belongs to the audio thread, as process does
        plugin->stop_processing (plugin);
        inProcess = false;
        processing = false;
    }
    plugin->deactivate (plugin);
    active = false;
}

clap_process_status ClapInstance::process (const float* const* mainIn, float* const* mainOut,
                                           const float* const* sidechain, uint32_t numSamples,
                                           const std::vector<ParameterEvent>& events)
{
    // The CLAP buffer structs take non-const channel pointers for inputs too.
    clap_audio_buffer inputs[2]{};
    inputs[0].data32 = const_cast<float**> (mainIn);
    inputs[0].channel_count = 2;
    if (sidechain != nullptr)
    {
        inputs[1].data32 = const_cast<float**> (sidechain);
        inputs[1].channel_count = 2;
    }

    clap_audio_buffer output{};
    output.data32 = const_cast<float**> (mainOut);
    output.channel_count = 2;

    const InputEvents in (events);
    OutputEvents out;

    clap_process process{};
    process.steady_time = steadyTime;
    process.frames_count = numSamples;
    process.transport = nullptr;
    process.audio_inputs = inputs;
    process.audio_outputs = &output;
    // Without a sidechain the count is 1, which keeps the zeroed second buffer out of the
    // plug-in's view.
    process.audio_inputs_count = sidechain != nullptr ? 2 : 1;
    process.audio_outputs_count = 1;
    process.in_events = in.get();
    process.out_events = out.get();

    // The local clap_process hides the method's name, hence this->. The other overload sets the
    // thread flag, starts processing and moves steadyTime on.
    return this->process (process);
}

clap_process_status ClapInstance::process (const clap_process& block)
{
    // Set ahead of start_processing too, which CLAP also puts on the audio thread.
    inProcess = true;
    if (! processing)
        processing = plugin->start_processing (plugin);

    const auto status = plugin->process (plugin, &block);
    // Blocks of 512 samples get the steady times 0, 512, 1024. The count carries on across
    // deactivate and activate.
    steadyTime += block.frames_count;
    inProcess = false;
    return status;
}

std::vector<uint8_t> ClapInstance::saveState()
{
    std::vector<uint8_t> bytes;
    clap_ostream stream{};
    stream.ctx = &bytes;
    stream.write = [] (const clap_ostream* self, const void* buffer, uint64_t size) -> int64_t
    {
        auto& into = *static_cast<std::vector<uint8_t>*> (self->ctx);
        const auto* data = static_cast<const uint8_t*> (buffer);
        into.insert (into.end(), data, data + size);
        return (int64_t)size;
    };

    EXPECT_TRUE (extension<clap_plugin_state> (CLAP_EXT_STATE)->save (plugin, &stream));
    return bytes;
}

bool ClapInstance::loadState (const std::vector<uint8_t>& bytes)
{
    struct Reader
    {
        const std::vector<uint8_t>& bytes;
        size_t position = 0;
    } reader{bytes};

    clap_istream stream{};
    stream.ctx = &reader;
    // Hands out at most 1000 bytes a call, as a host reading from a file in pieces does.
    stream.read = [] (const clap_istream* self, void* buffer, uint64_t size) -> int64_t
    {
        auto& from = *static_cast<Reader*> (self->ctx);
        // For 2500 bytes and large requests the calls give 1000, 1000, 500 and then 0, CLAP's end
        // of stream. The plug-in has to loop until it has what it needs.
        const auto count = std::min<uint64_t> ({size, 1000, from.bytes.size() - from.position});
        if (count > 0) // an empty state has no data pointer to copy from
            std::memcpy (buffer, from.bytes.data() + from.position, count);
        from.position += count;
        return (int64_t)count;
    };

    return extension<clap_plugin_state> (CLAP_EXT_STATE)->load (plugin, &stream);
}

void ClapInstance::runMainLoopOnce()
{
    if (const auto* timerExtension = extension<clap_plugin_timer_support> (CLAP_EXT_TIMER_SUPPORT))
    {
        const auto registered = timers; // a callback may register or unregister
        // Periods are not looked at: each timer in the copy fires once a turn, in id order. One
        // registered during the turn waits for the next.
        for (const auto& timer : registered)
            timerExtension->on_timer (plugin, timer.first);
    }

    systemLoop.runOnce (plugin);
}
} // namespace gouge::claptest
