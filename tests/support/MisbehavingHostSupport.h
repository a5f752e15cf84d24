#pragma once

// What the misbehaving-host tables of the CLAP, VST3 and LV2 host tests share: whether an output
// stayed finite, whether a saved state holds a value that is no number, and another plug-in's state
// in our state's container.
#include "support/HostSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace gouge::hosttest
{
inline bool isAllFinite (const Stereo& signal)
{
    for (int channel = 0; channel < 2; ++channel)
        for (const float sample : signal.channel (channel))
            if (! std::isfinite (sample))
                return false;
    return true;
}

/** Whether a saved state's text holds no "nan" or "inf" (in any case). */
inline bool holdsNoNonFiniteValue (std::string stateText)
{
    std::transform (stateText.begin(), stateText.end(), stateText.begin(),
                    [] (unsigned char c) { return (char)std::tolower (c); });
    return stateText.find ("nan") == std::string::npos && stateText.find ("inf") == std::string::npos;
}

/** Another plug-in's state in the framework's state format ("VC2!", then its XML): well-formed,
    ours in form, naming none of our parameters. */
inline std::vector<uint8_t> anotherPluginsState()
{
    juce::XmlElement xml ("OTHER_PLUGIN_STATE");
    for (const auto* id : {"cutoff", "resonance", "drive"})
    {
        auto* parameter = xml.createNewChildElement ("PARAM");
        parameter->setAttribute ("id", id);
        parameter->setAttribute ("value", 0.25);
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return {block.begin(), block.end()};
}
} // namespace gouge::hosttest
