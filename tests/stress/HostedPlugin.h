#pragma once

#include "support/RealtimeGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string>

namespace gouge::stress
{
/** How much longer the soak runs than the default run: GOUGE_STRESS_SOAK=<factor> in the environment (1 when unset). */
int soakFactor();

/** Every processBlock call of the stress suite, with what the real-time guard saw inside it. */
struct RealtimeLedger
{
    std::atomic<std::int64_t> blocks{0};
    std::atomic<std::int64_t> samples{0};
    std::atomic<std::int64_t> allocations{0};
    std::atomic<std::int64_t> deallocations{0};
    // The dynamic loader's lazy set-up of the plug-in's thread-local storage (its framework wrapper
    // keeps a thread_local flag): once per new thread that brings parameter changes. Reported only.
    std::atomic<std::int64_t> loaderAllocations{0};
    // Locks taken by the hosting side (the framework's host classes in this executable: its MIDI
    // event lists take their own lock), reported only.
    std::atomic<std::int64_t> hostLocks{0};
    // Locks taken inside the plug-in. Its framework wrapper takes one uncontended lock (the
    // processor's callback lock) around every processBlock; any other one in a block without
    // incoming parameter changes is counted here and fails the suite.
    std::atomic<std::int64_t> unexpectedPluginLocks{0};
    // Parameter changes arriving with a block make the plug-in's framework wrapper notify the
    // parameter listeners, which take the listener locks; counted apart.
    std::atomic<std::int64_t> blocksWithParameterChanges{0};
    std::atomic<std::int64_t> pluginLocksWithParameterChanges{0};

    static RealtimeLedger& get();
};

/** One instance of the shipped VST3 bundle, loaded through the framework's VST3 hosting. */
class HostedPlugin
{
public:
    /** Loads a new instance (message thread); check isLoaded() and getLoadError(). */
    HostedPlugin();
    ~HostedPlugin();

    bool isLoaded() const noexcept { return instance != nullptr; }
    const juce::String& getLoadError() const noexcept { return loadError; }
    juce::AudioPluginInstance& get() { return *instance; }

    /** Enables the sidechain bus as stereo (or disables it); the instance must not be prepared. */
    bool setSidechainEnabled (bool enabled);

    /** Sets one parameter (normalised) the way a host does; the change reaches the plug-in with the next block. */
    void setParameter (int index, float normalisedValue);

    /** Runs processBlock under the real-time guard and records it in the ledger; returns what the guard saw. */
    test::RealtimeCounts process (juce::AudioBuffer<float>& buffer);

    /** Whether the last process() call had an allocation, or a lock other than the wrapper's. */
    bool lastBlockWasRealtimeSafe() const noexcept { return lastBlockSafe; }

    /** A one-line account of the last unsafe block, for failure messages. */
    std::string describeLastUnsafeBlock() const;

    /** The host's state block of this instance (message thread). */
    juce::MemoryBlock saveState();

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String loadError;
    juce::MidiBuffer midi;
    std::atomic<bool> parameterChangesPending{false};
    bool lastBlockSafe = true;
    test::RealtimeCounts lastUnsafeCounts;
    bool lastUnsafeHadParameterChanges = false;
};
} // namespace gouge::stress
