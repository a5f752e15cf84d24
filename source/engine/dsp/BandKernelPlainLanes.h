#pragma once

// The kernel's operations in plain C++ lanes, for any lane count. Included only by the kernel source
// files and by the kernel's tests: the anonymous namespace gives each file its own copy.

#include "engine/dsp/BandKernel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>

namespace gouge::kernel
{
namespace
{
/** One left/right pair of doubles. */
struct PlainPair
{
    double v[2];
};

/** doubleLanes bands per value in the analysis, floatLanes envelopes per value; the cascade keeps
    left and right side by side; the analysis runs in the given order. With checkedAlignment every load and store of a
    whole value checks that its address is aligned to the value's size, as the vector sets' aligned
    loads require, and counts the addresses that are not. */
template <int doubleLanes, int floatLaneCount, AnalysisOrder order, bool checkedAlignment = false>
struct PlainLanes : QuadOfPairs<PlainLanes<doubleLanes, floatLaneCount, order, checkedAlignment>, PlainPair>
{
    using Quads = QuadOfPairs<PlainLanes, PlainPair>;

    static constexpr int lanes = doubleLanes;
    static constexpr int floatLanes = floatLaneCount;

    struct Double
    {
        double v[doubleLanes];
    };
    struct Float
    {
        float v[floatLaneCount];
    };
    struct Mask
    {
        bool v[floatLaneCount];
    };
    using Pair = PlainPair;
    using typename Quads::Quad;

    static constexpr AnalysisOrder analysisOrder = order;

    /** Loads and stores of whole values at addresses not aligned to their size (with checkedAlignment). */
    static inline int misalignedAccesses = 0;

    template <class T> static void checkAlignment (const T* p, int count) noexcept
    {
        if constexpr (checkedAlignment)
            if (reinterpret_cast<std::uintptr_t> (p) % (sizeof (T) * static_cast<std::uintptr_t> (count)) != 0)
                ++misalignedAccesses;
    }

    template <class T, class Op> static T lanewise (T a, T b, Op op) noexcept
    {
        T out;
        for (int i = 0; i < (int)(sizeof (a.v) / sizeof (a.v[0])); ++i)
            out.v[i] = op (a.v[i], b.v[i]);
        return out;
    }

    template <class T, class Lane> static T filled (Lane x) noexcept
    {
        T out;
        for (auto& lane : out.v)
            lane = x;
        return out;
    }
    template <class T, class Lane> static T loaded (const Lane* p) noexcept
    {
        T out;
        for (std::size_t i = 0; i < std::size (out.v); ++i)
            out.v[i] = p[i];
        return out;
    }
    template <class T, class Lane> static void stored (Lane* p, const T& v) noexcept
    {
        for (std::size_t i = 0; i < std::size (v.v); ++i)
            p[i] = v.v[i];
    }

    static Double splat (double x) noexcept { return filled<Double> (x); }
    static Double load (const double* p) noexcept
    {
        checkAlignment (p, doubleLanes);
        return loaded<Double> (p);
    }
    static void store (double* p, Double v) noexcept
    {
        checkAlignment (p, doubleLanes);
        stored (p, v);
    }
    static Double add (Double a, Double b) noexcept { return lanewise (a, b, std::plus<>{}); }
    static Double sub (Double a, Double b) noexcept { return lanewise (a, b, std::minus<>{}); }
    static Double mul (Double a, Double b) noexcept { return lanewise (a, b, std::multiplies<>{}); }
    static Double div (Double a, Double b) noexcept { return lanewise (a, b, std::divides<>{}); }

    static Float toFloats (const Double* v) noexcept
    {
        Float out;
        for (int i = 0; i < floatLaneCount; ++i)
            out.v[i] = (float)v[i / doubleLanes].v[i % doubleLanes];
        return out;
    }
    static Float absFloat (Float a) noexcept
    {
        for (auto& x : a.v)
            x = std::fabs (x);
        return a;
    }
    static Float splatFloat (float x) noexcept { return filled<Float> (x); }
    static Float loadFloats (const float* p) noexcept { return loaded<Float> (p); }
    static void storeFloats (float* p, Float v) noexcept { stored (p, v); }
    static Mask greater (Float a, Float b) noexcept
    {
        Mask out;
        for (int i = 0; i < floatLaneCount; ++i)
            out.v[i] = a.v[i] > b.v[i];
        return out;
    }
    static Float select (Mask mask, Float a, Float b) noexcept
    {
        Float out;
        for (int i = 0; i < floatLaneCount; ++i)
            out.v[i] = mask.v[i] ? a.v[i] : b.v[i];
        return out;
    }
    static Float addFloat (Float a, Float b) noexcept { return lanewise (a, b, std::plus<>{}); }
    static Float subFloat (Float a, Float b) noexcept { return lanewise (a, b, std::minus<>{}); }
    static Float mulFloat (Float a, Float b) noexcept { return lanewise (a, b, std::multiplies<>{}); }

    static Pair loadPair (const double* p) noexcept
    {
        checkAlignment (p, 2);
        return loaded<Pair> (p);
    }
    static void storePair (double* p, Pair v) noexcept
    {
        checkAlignment (p, 2);
        stored (p, v);
    }
    static Pair addPair (Pair a, Pair b) noexcept { return lanewise (a, b, std::plus<>{}); }
    static Pair subPair (Pair a, Pair b) noexcept { return lanewise (a, b, std::minus<>{}); }
    static Pair mulPair (Pair a, Pair b) noexcept { return lanewise (a, b, std::multiplies<>{}); }

    /** A quad is loaded and stored whole by the vector sets (AVX), so its address is checked whole. */
    static Quad loadQuad (const double* p) noexcept
    {
        checkAlignment (p, 4);
        return Quads::loadQuad (p);
    }
    static void storeQuad (double* p, Quad v) noexcept
    {
        checkAlignment (p, 4);
        Quads::storeQuad (p, v);
    }

    static Pair widenPair (float left, float right) noexcept { return {{(double)left, (double)right}}; }

    /** left = dry + (float (y) - dry) * wet, the same for right, in float. */
    static void mixPair (Pair y, float* left, float* right, float wet) noexcept
    {
        const float dryLeft = *left, dryRight = *right;
        *left = dryLeft + ((float)y.v[0] - dryLeft) * wet;
        *right = dryRight + ((float)y.v[1] - dryRight) * wet;
    }
};
} // namespace
} // namespace gouge::kernel
