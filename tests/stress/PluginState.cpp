#include "PluginState.h"

namespace gouge::stress
{
namespace
{
// The framework's binary XML helpers are protected statics of AudioProcessor.
struct BinaryXml : juce::AudioProcessor
{
    using juce::AudioProcessor::getXmlFromBinary;
};
} // namespace

std::map<juce::String, float> parameterValuesInHostState (const juce::MemoryBlock& hostState)
{
    std::map<juce::String, float> values;
    const auto hostXml = BinaryXml::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    if (hostXml == nullptr)
        return values;

    const auto* component = hostXml->getChildByName ("IComponent");
    if (component == nullptr)
        return values;

    juce::MemoryBlock pluginState;
    if (! pluginState.fromBase64Encoding (component->getAllSubText()))
        return values;

    // The plug-in's own block starts with the framework's magic "VC2!".
    const auto* bytes = static_cast<const char*> (pluginState.getData());
    const auto size = (int)pluginState.getSize();
    for (int offset = 0; offset + 8 < size; ++offset)
    {
        if (std::memcmp (bytes + offset, "VC2!", 4) != 0)
            continue;

        if (const auto tree = BinaryXml::getXmlFromBinary (bytes + offset, size - offset))
            for (const auto* parameter : tree->getChildWithTagNameIterator ("PARAM"))
                values[parameter->getStringAttribute ("id")] = (float)parameter->getDoubleAttribute ("value");
        break;
    }
    return values;
}
} // namespace gouge::stress

namespace gouge::stress
{
ParameterIndices findPluginParameters (juce::AudioPluginInstance& instance)
{
    ParameterIndices indices;
    indices.fill (-1);
    const auto& parameters = instance.getParameters();
    for (size_t i = 0; i < indices.size(); ++i)
        for (int index = 0; index < parameters.size(); ++index)
            if (parameters[index]->getName (100) == pluginParameters[i].name)
            {
                indices[i] = index; // the first of that name: ours come before the wrapper's bypass
                break;
            }
    return indices;
}
} // namespace gouge::stress
