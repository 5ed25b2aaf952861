#pragma once

// Plain doubles as a "lanes" type one lane wide, for the kernels written once
// over a lanes type (the calibrator's simulations, the knob law): their
// portable paths, and the one-value-at-a-time uses of them. Internal linkage,
// as the kernels that take it.

#include "engine/ExponentSplit.h"
#include "engine/FastMath.h"

#include <cmath>
#include <cstdint>

namespace vesk
{
namespace
{
    struct ScalarLanes
    {
        using V = double;
        using Mask = bool;
        static constexpr int width = 1;

        static V load (const double* p) noexcept { return *p; }
        static void store (double* p, V v) noexcept { *p = v; }
        static V broadcast (double x) noexcept { return x; }

        // As std::min (a, b) and std::max (a, b).
        static V min (V a, V b) noexcept { return b < a ? b : a; }
        static V max (V a, V b) noexcept { return a < b ? b : a; }
        static V abs (V a) noexcept { return std::abs (a); }
        static V sqrt (V a) noexcept { return std::sqrt (a); }
        static V floor (V a) noexcept { return std::floor (a); }
        static Mask greater (V a, V b) noexcept { return a > b; }
        static Mask less (V a, V b) noexcept { return a < b; }
        static Mask lessEqual (V a, V b) noexcept { return a <= b; }
        static V select (Mask m, V a, V b) noexcept { return m ? a : b; }
        static V exp (V x) noexcept { return fastmath::fastExp (x); }
        static V log (V x) noexcept { return fastmath::fastLog (x); }

        // r = m 2^e with m in (0.707, 1.414]: see ExponentSplit.h.
        static void splitExponent (V r, V& mantissa, V& exponent) noexcept
        {
            const auto bits = fastmath::detail::bitsOf (std::abs (r));
            const auto biased = (bits + exponentsplit::carry) >> 52;
            exponent = (double) ((int) biased - 1023);
            mantissa = fastmath::detail::fromBits (bits - (biased << 52) + exponentsplit::oneBits);
        }

        // n is a whole number in [-1000, 1000]: written straight into the exponent.
        static V timesPowerOfTwo (V p, V n) noexcept
        {
            return p * fastmath::detail::fromBits ((std::uint64_t) ((std::int64_t) n + 1023) << 52);
        }
    };
} // namespace
} // namespace vesk
