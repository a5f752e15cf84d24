#pragma once

namespace gouge
{
/** The per-block settings the processor hands to the engine; fractions are 0..1. */
struct EngineSettings
{
    float amount = 0.6f;         // largest cut as a fraction of 24 dB
    float scGainDb = 0.0f;       // sidechain gain before analysis
    float attackMs = 8.0f;       // envelope attack time
    float releaseMs = 150.0f;    // envelope release time
    float lowFreqHz = 20.0f;     // lowest band centre that may be cut
    float highFreqHz = 20000.0f; // highest band centre that may be cut
    float smooth = 0.25f;        // share of each cut spread to the neighbours
    float mix = 1.0f;            // wet share of the output
};
} // namespace gouge
