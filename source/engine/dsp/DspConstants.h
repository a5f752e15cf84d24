#pragma once

// The numbers of the signal path, named once for the engine, its reference in the tests, the
// display and the renderer. Their types are part of the result: the engine is compared bit for
// bit with its reference, so a float stays a float and a double a double.

namespace gouge
{
/** The cut law: a band's sidechain level in dB is placed between the floor and the floor plus the
    span (-60 to -6 dBFS), clamped to 0..1, cubed and scaled to the full cut at amount 1. */
inline constexpr float levelFloorDb = -60.0f;
inline constexpr float levelSpanDb = 54.0f;
inline constexpr float fullCutDb = 24.0f;

/** A cut of c dB is designed as a peaking section of gain -c / 2.2 dB: 32 overlapping sections
    with the spread to neighbours attenuate the band's centre by about c in all. */
inline constexpr float cutGainDivisor = 2.2f;

/** Q of the analysis band-passes and of the cut sections; their alpha is sin (w) / (2 Q). */
inline constexpr double filterQuality = 3.0;

/** Centres above this share of the rate are designed at it, safely below Nyquist. */
inline constexpr double designLimitOfRate = 0.45;

/** Level of a band: 20 log10 (envelope * levelScale + levelOffset). The envelope follows |y|, whose
    mean over a sine is 2 / pi of its peak, so the scale (pi / 2) reads a sine's peak; the offset keeps
    silence finite. */
inline constexpr float levelScale = 1.5708f;
inline constexpr float levelOffset = 1.0e-9f;

/** Sidechain samples above this magnitude, or not finite, are treated as silence: +120 dBFS, far
    above any real signal and low enough for the envelopes to forget it within seconds. */
inline constexpr float sidechainLimit = 1.0e6f;

/** Cut-filter states beyond this magnitude, or not finite, are cleared at each control tick:
    a huge main sample would otherwise ring out for seconds far above full scale. */
inline constexpr double cascadeStateLimit = 1.0e6;
} // namespace gouge
