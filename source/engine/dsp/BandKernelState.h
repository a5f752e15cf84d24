#pragma once

// What the engine's per-sample work reads and writes, and the functions each instruction set
// provides; the work itself is in BandKernel.h, included only by the kernel source files.

#include "engine/dsp/BandGrid.h"

namespace gouge::kernel
{
inline constexpr int bands = numBands;
inline constexpr int maxSpan = controlInterval;

/** Sections of the cut cascade run in groups over a whole span: a group's states stay in
    registers and its short chain per sample lets the processor overlap consecutive samples. */
inline constexpr int cascadeGroup = 4;

/** Lanes of one cut slot: the left and right of two bands, one from each group of a pair. */
inline constexpr int cutLanes = 4;

/** One cut slot's coefficients, a0 divided out: y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y. */
struct CutSection
{
    double b0[cutLanes], b1[cutLanes], b2[cutLanes], a1[cutLanes], a2[cutLanes];
};

/** One cut slot's states, in the same lanes. */
struct CutSectionState
{
    double s1[cutLanes], s2[cutLanes];
};

/** The data touched per sample, laid out for vector loads. */
struct alignas (64) KernelState
{
    // Band-pass of each band (b1 is 0 for this design and for the identity). The states are
    // kept negated, u = -s, which saves an operation per section. Dropping b1 x (= +-0) and
    // negating can change only the sign of a zero state, and the envelope takes |y|, so the
    // envelopes keep the plain formulas' bits.
    double bandB0[bands];
    double bandB2[bands];
    double bandA1[bands];
    double bandA2[bands];
    double stage1U1[bands];
    double stage1U2[bands];
    double stage2U1[bands];
    double stage2U2[bands];
    float envelope[bands];

    // Cut sections in groups of cascadeGroup bands; groups 0 and 1 form pair 0, groups 2 and 3
    // pair 1, and so on. Slot pair * cascadeGroup + section holds one section of both groups of
    // its pair: each coefficient and each state is a row of four lanes, first group left, right,
    // second group left, right.
    CutSection cutCoeffs[bands / 2];
    CutSectionState cutState[bands / 2];
};

// Where a band's cut section lives (internal linkage: each source file keeps its own copy).
static constexpr int cutSlot (int band) noexcept
{
    return (band / (2 * cascadeGroup)) * cascadeGroup + band % cascadeGroup;
}

static constexpr int cutLane (int band) noexcept { return 2 * ((band / cascadeGroup) % 2); }

/** The per-sample functions of one instruction set. */
struct KernelFunctions
{
    /** Runs count sidechain samples (already mixed, gained and made safe) through the analysis, for any
        band-pass coefficients (the constructed engine's identities). */
    void (*analyseAnyB2) (KernelState&, const double* sidechain, int count, float attack, float release) noexcept;

    /** The same when every band-pass has b2 = -b0 (after prepare): b2 x is -(b0 x), which saves a
        product in each of a band's two sections. */
    void (*analyseB2IsMinusB0) (KernelState&, const double* sidechain, int count, float attack, float release) noexcept;

    /** Lets every envelope fall for count samples without a sidechain. */
    void (*decay) (KernelState&, int count, float releaseKeep) noexcept;

    /** Filters and mixes count main samples (count <= maxSpan) with the current cut coefficients. */
    void (*filter) (KernelState&, float* left, float* right, int count, float wet) noexcept;

    /** The peaking design of every band from its A = 10^(gain / 40), its alpha and its -2 cos(w). */
    void (*design) (KernelState&, const double* gainA, const double* alpha, const double* minusTwoCos) noexcept;
};

/** The baseline x86-64 functions (SSE2), or null when they were not compiled in (other CPUs). */
const KernelFunctions* sse2Functions() noexcept;

/** The functions in plain C++ lanes, for any CPU. */
const KernelFunctions& portableFunctions() noexcept;

/** The AVX functions, or null when they were not compiled in. Only for CPUs that have AVX. */
const KernelFunctions* avxFunctions() noexcept;

/** The AVX-512 functions, or null when they were not compiled in. Only for CPUs that have AVX-512. */
const KernelFunctions* avx512Functions() noexcept;
} // namespace gouge::kernel
