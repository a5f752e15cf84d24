#pragma once

// The timing loop the engine benchmarks share: an engine run block by block over noise on the
// main input and the sidechain, as the engine alone and as the reference engine.

#include "FrameReporting.h"
#include "engine/dsp/EngineSettings.h"
#include "reference/TestSignals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace gougebench
{
inline constexpr int signalLength = 1 << 16;

/** Main left and right, sidechain left and right: noise on both sides, so every band is loud and
    every cut changes at every control tick. */
struct NoiseSignals
{
    std::vector<float> channels[4] = {
        gougetest::makeNoise (1, signalLength, 0.5f), gougetest::makeNoise (2, signalLength, 0.5f),
        gougetest::makeNoise (3, signalLength, 0.5f), gougetest::makeNoise (4, signalLength, 0.5f)};
};

/** Times a prepared engine (anything with BandEngine's process) block by block over the signals with
    the parameters' defaults, each block's main input copied afresh, and counts the frames. */
template <class Engine>
void timeEngineBlocks (benchmark::State& state, Engine& engine, const NoiseSignals& signals, int blockSize, double rate)
{
    const gouge::EngineSettings settings; // the parameters' defaults
    std::vector<float> left ((size_t)blockSize), right ((size_t)blockSize);

    int position = 0;
    for (auto _ : state)
    {
        if (position + blockSize > signalLength)
            position = 0;

        std::copy_n (signals.channels[0].data() + position, blockSize, left.data());
        std::copy_n (signals.channels[1].data() + position, blockSize, right.data());
        engine.process (left.data(), right.data(), signals.channels[2].data() + position,
                        signals.channels[3].data() + position, blockSize, settings);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
        position += blockSize;
    }

    countFrames (state, blockSize, rate);
}
} // namespace gougebench
