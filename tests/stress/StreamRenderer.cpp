#include "StreamRenderer.h"

#include "CheckedProcess.h"
#include "StressSignals.h"

#include <cmath>
#include <sstream>

namespace gouge::stress
{
RenderedStream renderStream (HostedPlugin& plugin, double sampleRate, int totalSamples,
                             const std::function<int()>& nextBlockSize, const std::string& context)
{
    auto& instance = plugin.get();
    const bool withSidechain = instance.getBusCount (true) > 1 && instance.getBus (true, 1)->isEnabled();
    const int numChannels = juce::jmax (4, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());

    RenderedStream stream;
    stream.left.reserve ((size_t)totalSamples);
    stream.right.reserve ((size_t)totalSamples);
    juce::AudioBuffer<float> storage (numChannels, 8192);

    for (int done = 0; done < totalSamples;)
    {
        const int numSamples = juce::jlimit (1, juce::jmin (8192, totalSamples - done), nextBlockSize());
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), numChannels, numSamples);
        block.clear();
        fillInputs (block, numSamples, sampleRate, done, withSidechain);

        if (! processChecked (plugin, block, context + ", block at sample " + std::to_string (done)))
        {
            stream.clean = false;
            return stream;
        }

        stream.left.insert (stream.left.end(), block.getReadPointer (0), block.getReadPointer (0) + numSamples);
        stream.right.insert (stream.right.end(), block.getReadPointer (1), block.getReadPointer (1) + numSamples);
        done += numSamples;
    }
    return stream;
}

std::string findStreamDifference (const RenderedStream& a, const RenderedStream& b, float tolerance)
{
    if (a.left.size() != b.left.size())
        return "streams of different lengths";

    for (size_t i = 0; i < a.left.size(); ++i)
    {
        const float leftGap = std::abs (a.left[i] - b.left[i]);
        const float rightGap = std::abs (a.right[i] - b.right[i]);
        if (! (leftGap <= tolerance && rightGap <= tolerance))
        {
            std::ostringstream text;
            text << "first difference at sample " << i << ": " << a.left[i] << " / " << a.right[i] << " against "
                 << b.left[i] << " / " << b.right[i];
            return text.str();
        }
    }
    return {};
}
} // namespace gouge::stress
