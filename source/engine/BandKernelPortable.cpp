// The kernel in plain C++ lanes: the baseline on CPUs other than x86-64 (e.g. ARM Macs), and
// a third path on x86-64 so that its bits are tested here too.
#include "BandKernel.h"

#include <cmath>

namespace gouge::kernel
{
namespace
{
/** Two bands per value in the analysis, left and right side by side in the cascade, as with SSE2. */
struct Portable
{
    static constexpr int lanes = 2;
    static constexpr int floatLanes = 4;

    struct Double
    {
        double v[2];
    };
    struct Float
    {
        float v[4];
    };
    struct Mask
    {
        bool v[4];
    };
    using Pair = Double;

    /** Plain lanes run the analysis in two-sample passes over all bands (see Kernel::analyseInPasses). */
    static constexpr bool analysisInPasses = true;

    struct Quad
    {
        Pair low, high;
    };

    template <class T, class Op> static T lanewise (T a, T b, Op op) noexcept
    {
        T out;
        for (int i = 0; i < (int)(sizeof (a.v) / sizeof (a.v[0])); ++i)
            out.v[i] = op (a.v[i], b.v[i]);
        return out;
    }

    static Double splat (double x) noexcept { return {{x, x}}; }
    static Double load (const double* p) noexcept { return {{p[0], p[1]}}; }
    static void store (double* p, Double v) noexcept { p[0] = v.v[0], p[1] = v.v[1]; }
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

    static Float toFloats (const Double (&v)[2]) noexcept
    {
        return {{(float)v[0].v[0], (float)v[0].v[1], (float)v[1].v[0], (float)v[1].v[1]}};
    }
    static Float absFloat (Float a) noexcept
    {
        for (auto& x : a.v)
            x = std::fabs (x);
        return a;
    }
    static Float splatFloat (float x) noexcept { return {{x, x, x, x}}; }
    static Float loadFloats (const float* p) noexcept { return {{p[0], p[1], p[2], p[3]}}; }
    static void storeFloats (float* p, Float v) noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = v.v[i];
    }
    static Mask greater (Float a, Float b) noexcept
    {
        return {{a.v[0] > b.v[0], a.v[1] > b.v[1], a.v[2] > b.v[2], a.v[3] > b.v[3]}};
    }
    static Float select (Mask mask, Float a, Float b) noexcept
    {
        Float out;
        for (int i = 0; i < 4; ++i)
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

    static Pair loadPair (const double* p) noexcept { return load (p); }
    static void storePair (double* p, Pair v) noexcept { store (p, v); }
    static Pair addPair (Pair a, Pair b) noexcept { return add (a, b); }
    static Pair subPair (Pair a, Pair b) noexcept { return sub (a, b); }
    static Pair mulPair (Pair a, Pair b) noexcept { return mul (a, b); }

    static Quad loadQuad (const double* p) noexcept { return {load (p), load (p + 2)}; }
    static void storeQuad (double* p, Quad v) noexcept
    {
        store (p, v.low);
        store (p + 2, v.high);
    }
    static Quad addQuad (Quad a, Quad b) noexcept { return {add (a.low, b.low), add (a.high, b.high)}; }
    static Quad subQuad (Quad a, Quad b) noexcept { return {sub (a.low, b.low), sub (a.high, b.high)}; }
    static Quad mulQuad (Quad a, Quad b) noexcept { return {mul (a.low, b.low), mul (a.high, b.high)}; }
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

const KernelFunctions& portableFunctions() noexcept { return Kernel<Portable>::functions; }
} // namespace gouge::kernel
