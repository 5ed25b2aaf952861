#pragma once

// A lanes type twice as wide as another: each operation runs on both halves,
// one after the other. The glide's run takes it so that the long chains of
// exponentials and logarithms of its knob values advance side by side rather
// than one group of knob values after the other, which would leave the
// processor waiting on each chain in turn. Lane for lane the operations are
// those of the halves, so the same bits.

#include "engine/FastMathLanes.h"

namespace vesk
{
namespace
{
    template <typename L>
    struct TwiceLanes
    {
        struct V
        {
            typename L::V low, high;

            friend V operator+ (V a, V b) noexcept { return { a.low + b.low, a.high + b.high }; }
            friend V operator- (V a, V b) noexcept { return { a.low - b.low, a.high - b.high }; }
            friend V operator* (V a, V b) noexcept { return { a.low * b.low, a.high * b.high }; }
            friend V operator/ (V a, V b) noexcept { return { a.low / b.low, a.high / b.high }; }
        };

        struct Mask
        {
            typename L::Mask low, high;
        };

        struct I
        {
            typename L::I low, high;
        };

        static constexpr int width = 2 * L::width;

        // Applies a binary operation of L to both halves.
        template <typename Result, typename Half, typename Op>
        static Result both (Half a, Half b, Op op) noexcept
        {
            return { op (a.low, b.low), op (a.high, b.high) };
        }

        static V load (const double* p) noexcept { return { L::load (p), L::load (p + L::width) }; }
        static void store (double* p, V v) noexcept
        {
            L::store (p, v.low);
            L::store (p + L::width, v.high);
        }
        static V broadcast (double x) noexcept { return { L::broadcast (x), L::broadcast (x) }; }
        static void toArray (double* p, V v) noexcept
        {
            L::toArray (p, v.low);
            L::toArray (p + L::width, v.high);
        }
        static V fromArray (const double* p) noexcept { return { L::fromArray (p), L::fromArray (p + L::width) }; }

        static V min (V a, V b) noexcept { return both<V> (a, b, L::min); }
        static V max (V a, V b) noexcept { return both<V> (a, b, L::max); }
        static Mask greater (V a, V b) noexcept { return both<Mask> (a, b, L::greater); }
        static Mask greaterEqual (V a, V b) noexcept { return both<Mask> (a, b, L::greaterEqual); }
        static Mask less (V a, V b) noexcept { return both<Mask> (a, b, L::less); }
        static Mask lessEqual (V a, V b) noexcept { return both<Mask> (a, b, L::lessEqual); }
        static V select (Mask m, V a, V b) noexcept { return { L::select (m.low, a.low, b.low), L::select (m.high, a.high, b.high) }; }
        static bool allTrue (Mask m) noexcept { return L::allTrue (m.low) && L::allTrue (m.high); }

        static I bits (V x) noexcept { return { L::bits (x.low), L::bits (x.high) }; }
        static V fromBits (I x) noexcept { return { L::fromBits (x.low), L::fromBits (x.high) }; }
        static I wholes (unsigned long long x) noexcept { return { L::wholes (x), L::wholes (x) }; }
        static I addWholes (I a, I b) noexcept { return both<I> (a, b, L::addWholes); }
        static I subWholes (I a, I b) noexcept { return both<I> (a, b, L::subWholes); }
        static I andWholes (I a, I b) noexcept { return both<I> (a, b, L::andWholes); }
        static I orWholes (I a, I b) noexcept { return both<I> (a, b, L::orWholes); }

        template <int n>
        static I shiftLeft (I a) noexcept
        {
            return { L::template shiftLeft<n> (a.low), L::template shiftLeft<n> (a.high) };
        }

        template <int n>
        static I shiftRight (I a) noexcept
        {
            return { L::template shiftRight<n> (a.low), L::template shiftRight<n> (a.high) };
        }

        static V gather (const double* table, I index) noexcept { return { L::gather (table, index.low), L::gather (table, index.high) }; }

        static V exp (V x) noexcept { return fastlanes::exp<TwiceLanes> (x); }
        static V log (V x) noexcept { return fastlanes::log<TwiceLanes> (x); }
    };
} // namespace
} // namespace vesk
