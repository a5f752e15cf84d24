#include "HostedPlugin.h"

#include <cstdlib>
#include <sstream>
#include <utility>

namespace gouge::stress
{
namespace
{
struct LoadedModule
{
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::PluginDescription> description;
    juce::String error;

    LoadedModule()
    {
        formats.addFormat (new juce::VST3PluginFormat());
        juce::OwnedArray<juce::PluginDescription> types;
        juce::VST3PluginFormat scanner;
        scanner.findAllTypesForFile (types, GOUGE_VST3_BUNDLE);
        if (types.isEmpty())
            error = "no plug-in found in " GOUGE_VST3_BUNDLE;
        else
            description = std::make_unique<juce::PluginDescription> (*types[0]);
    }
};

LoadedModule& loadedModule()
{
    static LoadedModule module;
    return module;
}
} // namespace

int soakFactor()
{
    const char* text = std::getenv ("GOUGE_STRESS_SOAK");
    if (text == nullptr)
        return 1;
    return juce::jlimit (1, 1000, juce::String (text).getIntValue());
}

RealtimeLedger& RealtimeLedger::get()
{
    static RealtimeLedger ledger;
    return ledger;
}

HostedPlugin::HostedPlugin()
{
    auto& module = loadedModule();
    if (module.description == nullptr)
    {
        loadError = module.error;
        return;
    }

    instance = module.formats.createPluginInstance (*module.description, 48000.0, 512, loadError);
}

HostedPlugin::~HostedPlugin()
{
    if (instance != nullptr)
        instance->releaseResources();
}

bool HostedPlugin::setSidechainEnabled (bool enabled)
{
    auto layout = instance->getBusesLayout();
    if (layout.inputBuses.size() < 2)
        return false;

    layout.inputBuses.getReference (1) = enabled ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    return instance->setBusesLayout (layout);
}

void HostedPlugin::setParameter (int index, float normalisedValue)
{
    instance->getParameters()[index]->setValue (normalisedValue);
    parameterChangesPending.store (true);
}

test::RealtimeCounts HostedPlugin::process (juce::AudioBuffer<float>& buffer)
{
    const bool withParameterChanges = parameterChangesPending.exchange (false);

    test::RealtimeCounts counts;
    {
        const test::RealtimeGuard guard;
        instance->processBlock (buffer, midi);
        counts = guard.getCounts();
    }

    // Under a sanitizer, whose hooks see no caller, the dynamic loader's lazy set-up of the
    // plug-in's thread-local storage (in the first block a thread runs) cannot be told apart from
    // the plug-in's own allocations: there, that first block's allocations are booked to the
    // loader. The plain build tells them apart exactly.
    thread_local bool threadHasProcessed = false;
    if (! std::exchange (threadHasProcessed, true) && ! test::allocationsAreInterposed())
    {
        counts.loaderAllocations += counts.allocations;
        counts.allocations = 0;
    }

    auto& ledger = RealtimeLedger::get();
    ledger.blocks += 1;
    ledger.samples += buffer.getNumSamples();
    ledger.allocations += counts.allocations;
    ledger.deallocations += counts.deallocations;
    ledger.loaderAllocations += counts.loaderAllocations;

    ledger.hostLocks += counts.locks - counts.libraryLocks;

    // One lock inside the plug-in, its wrapper's callback lock, is the framework's and expected:
    // once per slice, as a block longer than the announced one (or than 1024 samples when none
    // was announced) runs in slices of that length.
    const int announced = instance->getBlockSize();
    const int sliceLength = announced > 0 ? announced : 1024;
    const int slices = std::max (1, (buffer.getNumSamples() + sliceLength - 1) / sliceLength);
    const std::int64_t wrapperLocks = test::locksAreCounted() ? slices : 0;
    std::int64_t unexpectedLocks = 0;
    if (withParameterChanges)
    {
        ledger.blocksWithParameterChanges += 1;
        ledger.pluginLocksWithParameterChanges += counts.libraryLocks;
    }
    else
    {
        unexpectedLocks = std::max<std::int64_t> (0, counts.libraryLocks - wrapperLocks);
        ledger.unexpectedPluginLocks += unexpectedLocks;
    }

    lastBlockSafe = counts.allocations == 0 && counts.deallocations == 0 && unexpectedLocks == 0;
    if (! lastBlockSafe)
    {
        lastUnsafeCounts = counts;
        lastUnsafeHadParameterChanges = withParameterChanges;
    }

    return counts;
}

std::string HostedPlugin::describeLastUnsafeBlock() const
{
    std::ostringstream text;
    text << "processBlock made " << lastUnsafeCounts.allocations << " allocations, " << lastUnsafeCounts.deallocations
         << " deallocations, " << lastUnsafeCounts.libraryLocks
         << " locks inside the plug-in (one per slice is the wrapper's), "
         << lastUnsafeCounts.locks - lastUnsafeCounts.libraryLocks << " in the host"
         << (lastUnsafeHadParameterChanges ? " (with parameter changes)" : "");
    return text.str();
}

juce::MemoryBlock HostedPlugin::saveState()
{
    juce::MemoryBlock block;
    instance->getStateInformation (block);
    return block;
}
} // namespace gouge::stress
