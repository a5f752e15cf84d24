#include "CheckedProcess.h"

#include <gtest/gtest.h>

namespace gouge::stress
{
bool processChecked (HostedPlugin& plugin, juce::AudioBuffer<float>& buffer, const std::string& context, float limit)
{
    plugin.process (buffer);

    if (! plugin.lastBlockWasRealtimeSafe())
    {
        ADD_FAILURE() << context << ": " << plugin.describeLastUnsafeBlock();
        return false;
    }

    const int outputs = juce::jmin (buffer.getNumChannels(), plugin.get().getTotalNumOutputChannels());
    if (const auto fault = findOutputFault (buffer, outputs, limit); ! fault.empty())
    {
        ADD_FAILURE() << context << ": output " << fault;
        return false;
    }
    return true;
}
} // namespace gouge::stress
