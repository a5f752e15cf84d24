#pragma once

#include "HostedPlugin.h"

#include <functional>
#include <string>
#include <vector>

namespace gouge::stress
{
/** The two output channels of a whole stream, one after the other. */
struct RenderedStream
{
    std::vector<float> left, right;
    bool clean = true; // every block passed processChecked
};

/** Feeds the stress signals (main and, if the bus is on, sidechain) through a prepared plug-in in
    blocks whose sizes come from nextBlockSize, each block checked with processChecked. */
RenderedStream renderStream (HostedPlugin& plugin, double sampleRate, int totalSamples,
                             const std::function<int()>& nextBlockSize, const std::string& context);

/** Empty when both streams are the same sample for sample; else where they first differ. */
std::string findStreamDifference (const RenderedStream& a, const RenderedStream& b, float tolerance = 0.0f);
} // namespace gouge::stress
