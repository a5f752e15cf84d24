#pragma once

// The kernel's operations in plain C++ lanes, for any lane count. Included only by the kernel source
// files and by the kernel's tests: the anonymous namespace gives each file its own copy.

#include "engine/BandKernel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>

namespace gouge::kernel
{
namespace
{
/** doubleLanes bands per value in the analysis, floatLanes envelopes per value; the cascade keeps
    left and right side by side; the analysis runs in the given order, the cut groups as a wavefront
    or not (see Kernel::runPairAsWavefront). With checkedAlignment every load and store of a
   whole value checks that its address is aligned to the value's size, as the vector sets' aligned loads require, and
    counts the addresses that are not. */
template <int doubleLanes, int floatLaneCount, AnalysisOrder order, bool wavefront = false,
          bool checkedAlignment = false>
struct PlainLanes
{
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
    struct Pair
    {
        double v[2];
    };
    struct Quad
    {
        Pair low, high;
    };

    static constexpr AnalysisOrder analysisOrder = order;
    static constexpr bool wavefrontInGroups = wavefront;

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

    static Float toFloats (const Double (&v)[floatLaneCount / doubleLanes]) noexcept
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

    static Quad loadQuad (const double* p) noexcept
    {
        checkAlignment (p, 4);
        return {loaded<Pair> (p), loaded<Pair> (p + 2)};
    }
    static void storeQuad (double* p, Quad v) noexcept
    {
        checkAlignment (p, 4);
        stored (p, v.low);
        stored (p + 2, v.high);
    }
    static Quad addQuad (Quad a, Quad b) noexcept { return {addPair (a.low, b.low), addPair (a.high, b.high)}; }
    static Quad subQuad (Quad a, Quad b) noexcept { return {subPair (a.low, b.low), subPair (a.high, b.high)}; }
    static Quad mulQuad (Quad a, Quad b) noexcept { return {mulPair (a.low, b.low), mulPair (a.high, b.high)}; }
    static Quad combine (Pair low, Pair high) noexcept { return {low, high}; }
    static Pair lowPair (Quad v) noexcept { return v.low; }
    static Pair highPair (Quad v) noexcept { return v.high; }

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
