#pragma once

// The kernel's operations in plain C++ lanes, for any lane count. Included only by the kernel source
// files and by the kernel's tests: the anonymous namespace gives each file its own copy.

#include <cmath>
#include <cstdint>

namespace gouge::kernel
{
namespace
{
/** doubleLanes bands per value in the analysis, floatLanes envelopes per value; the cascade keeps
    left and right side by side. With inPasses the analysis runs in two-sample passes over all bands
    (see Kernel::analyseInPasses). With checkedAlignment every load and store of a whole value checks
    that its address is aligned to the value's size, as the vector sets' aligned loads require, and
    counts the addresses that are not. */
template <int doubleLanes, int floatLaneCount, bool inPasses, bool checkedAlignment = false> struct PlainLanes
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

    static constexpr bool analysisInPasses = inPasses;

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

    static Double splat (double x) noexcept
    {
        Double out;
        for (auto& lane : out.v)
            lane = x;
        return out;
    }
    static Double load (const double* p) noexcept
    {
        checkAlignment (p, doubleLanes);
        Double out;
        for (int i = 0; i < doubleLanes; ++i)
            out.v[i] = p[i];
        return out;
    }
    static void store (double* p, Double v) noexcept
    {
        checkAlignment (p, doubleLanes);
        for (int i = 0; i < doubleLanes; ++i)
            p[i] = v.v[i];
    }
    static Double add (Double a, Double b) noexcept
    {
        return lanewise (a, b, [] (double x, double y) { return x + y; });
    }
    static Double sub (Double a, Double b) noexcept
    {
        return lanewise (a, b, [] (double x, double y) { return x - y; });
    }
    static Double mul (Double a, Double b) noexcept
    {
        return lanewise (a, b, [] (double x, double y) { return x * y; });
    }
    static Double div (Double a, Double b) noexcept
    {
        return lanewise (a, b, [] (double x, double y) { return x / y; });
    }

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
    static Float splatFloat (float x) noexcept
    {
        Float out;
        for (auto& lane : out.v)
            lane = x;
        return out;
    }
    static Float loadFloats (const float* p) noexcept
    {
        Float out;
        for (int i = 0; i < floatLaneCount; ++i)
            out.v[i] = p[i];
        return out;
    }
    static void storeFloats (float* p, Float v) noexcept
    {
        for (int i = 0; i < floatLaneCount; ++i)
            p[i] = v.v[i];
    }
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
    static Float addFloat (Float a, Float b) noexcept
    {
        return lanewise (a, b, [] (float x, float y) { return x + y; });
    }
    static Float subFloat (Float a, Float b) noexcept
    {
        return lanewise (a, b, [] (float x, float y) { return x - y; });
    }
    static Float mulFloat (Float a, Float b) noexcept
    {
        return lanewise (a, b, [] (float x, float y) { return x * y; });
    }

    static Pair loadPair (const double* p) noexcept
    {
        checkAlignment (p, 2);
        return {{p[0], p[1]}};
    }
    static void storePair (double* p, Pair v) noexcept
    {
        checkAlignment (p, 2);
        p[0] = v.v[0], p[1] = v.v[1];
    }
    static Pair addPair (Pair a, Pair b) noexcept
    {
        return lanewise (a, b, [] (double x, double y) { return x + y; });
    }
    static Pair subPair (Pair a, Pair b) noexcept
    {
        return lanewise (a, b, [] (double x, double y) { return x - y; });
    }
    static Pair mulPair (Pair a, Pair b) noexcept
    {
        return lanewise (a, b, [] (double x, double y) { return x * y; });
    }

    static Quad loadQuad (const double* p) noexcept
    {
        checkAlignment (p, 4);
        return {{{p[0], p[1]}}, {{p[2], p[3]}}};
    }
    static void storeQuad (double* p, Quad v) noexcept
    {
        checkAlignment (p, 4);
        p[0] = v.low.v[0], p[1] = v.low.v[1], p[2] = v.high.v[0], p[3] = v.high.v[1];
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
