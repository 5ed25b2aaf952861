#pragma once

// fastmath::fastExp and fastmath::fastLog over a vector "lanes" type, step by
// step as the inline ones take them, so that every lane comes out to the same
// bits as one value at a time (the including file must not fuse multiplies
// and adds). Lanes outside the inline functions' range take the scalar ones,
// and so the library functions they fall back to. Internal linkage: each
// including file builds its own copy for its own instruction set.
//
// Besides what the kernels ask of a lanes type (V, width, broadcast, the
// arithmetic operators, max, greater, select), L provides the 64-bit integer
// lanes I with bits, fromBits, wholes (broadcast), addWholes, subWholes,
// andWholes, orWholes, shiftLeft<n>, shiftRight<n> (logical), gather (table
// entries at whole-number indices), greaterEqual, allTrue (of a mask), and
// toArray / fromArray.

#include "engine/FastMath.h"

namespace vesk
{
namespace
{
    namespace fastlanes
    {
        template <typename L, typename Scalar>
        typename L::V eachLane (typename L::V x, Scalar scalar) noexcept
        {
            alignas (32) double lanes[L::width];
            L::toArray (lanes, x);

            for (auto& lane : lanes)
                lane = scalar (lane);

            return L::fromArray (lanes);
        }

        template <typename L>
        typename L::V exp (typename L::V x) noexcept
        {
            using namespace fastmath::detail;
            using V = typename L::V;
            const auto b = [] (double v) { return L::broadcast (v); };

            const auto magnitude = L::max (x, b (0.0) - x);

            if (! L::allTrue (L::greater (b (708.0), magnitude)))
                return eachLane<L> (x, [] (double v) { return fastmath::fastExp (v); });

            // n = x 128 / ln 2 rounded to the nearest whole number, read from
            // the low bits of the shifted sum; r = x - n ln 2 / 128.
            const V shifted = x * b (perLn2) + b (roundingShift);
            const V n = shifted - b (roundingShift);
            const V r = (x - n * b (ln2High128)) - n * b (ln2Low128);

            const auto shiftedBits = L::bits (shifted);
            const auto power = L::gather (expTable.powers, L::andWholes (shiftedBits, L::wholes (tableMask)));
            const auto nBits = L::template shiftLeft<52 - tableBits> (shiftedBits);
            const V scale = L::fromBits (L::addWholes (L::bits (power), L::andWholes (nBits, L::wholes (0xfff0000000000000ull))));

            const V r2 = r * r;
            const V p = (b (0.5) + r * b (1.0 / 6.0)) + r2 * (b (1.0 / 24.0) + r * b (1.0 / 120.0));
            return scale + scale * (r + r2 * p);
        }

        template <typename L>
        typename L::V log (typename L::V x) noexcept
        {
            using namespace fastmath::detail;
            using V = typename L::V;
            const auto b = [] (double v) { return L::broadcast (v); };

            // Positive, normal and finite: not below the smallest normal
            // number, nor infinite; a NaN fails.
            const auto smallestNormal = fromBits (0x0010000000000000ull);

            if (! (L::allTrue (L::greater (b (HUGE_VAL), x)) && L::allTrue (L::greaterEqual (x, b (smallestNormal)))))
                return eachLane<L> (x, [] (double v) { return fastmath::fastLog (v); });

            const auto ix = L::bits (x);
            const auto tmp = L::subWholes (ix, L::wholes (logOffset));
            const auto index = L::andWholes (L::template shiftRight<52 - tableBits> (tmp), L::wholes (tableMask));
            const auto entry = L::addWholes (L::addWholes (index, index), index); // three doubles an entry
            const auto* entries = &logTable.entries[0].c;
            const V c = L::gather (entries, entry);
            const V invC = L::gather (entries + 1, entry);
            const V logC = L::gather (entries + 2, entry);

            // The binary exponent, tmp's top twelve bits as a signed number:
            // dropped into the mantissa of 2^52 they become a double without
            // an integer conversion, and the upper half of them is negative.
            const auto top = L::template shiftRight<52> (tmp);
            const V unsignedTop = L::fromBits (L::orWholes (top, L::wholes (0x4330000000000000ull))) - b (4503599627370496.0);
            const V k = unsignedTop - L::select (L::greaterEqual (unsignedTop, b (2048.0)), b (4096.0), b (0.0));

            const V z = L::fromBits (L::subWholes (ix, L::andWholes (tmp, L::wholes (0xfff0000000000000ull))));

            const V r = (z - c) * invC;
            const V r2 = r * r;
            const V r4 = r2 * r2;
            const V p = ((b (-0.5) + r * b (1.0 / 3.0)) + r2 * (b (-0.25) + r * b (0.2)))
                        + r4 * ((b (-1.0 / 6.0) + r * b (1.0 / 7.0)) + r2 * b (-0.125));
            const V w = k * b (ln2High) + logC;
            const V hi = w + r;
            const V lo = (w - hi + r) + k * b (ln2Low);
            return hi + (lo + r2 * p);
        }
    } // namespace fastlanes
} // namespace
} // namespace vesk
