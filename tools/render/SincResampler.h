#pragma once

#include <vector>

namespace gouge::render
{
/** Offline sample-rate conversion of a whole signal with a windowed-sinc kernel,
    centred on each output instant: no delay, and when the rate goes down the kernel's
    cut-off follows the new Nyquist frequency so nothing above it folds back. */
class SincResampler
{
public:
    SincResampler (double sourceRate, double targetRate);

    /** Writes numOutput samples at the target rate; input outside 0..numInput-1 reads as silence. */
    void process (const float* input, int numInput, float* output, int numOutput) const;

private:
    float kernelAt (double distance) const noexcept;

    static constexpr int zeroCrossings = 16;
    static constexpr int tableStepsPerSample = 512;

    double sourceStep = 1.0; // source samples per output sample
    double cutoff = 1.0;     // kept band as a fraction of the source Nyquist frequency
    double halfWidth = 0.0;  // kernel reach on each side, in source samples
    std::vector<float> table;
};
} // namespace gouge::render
