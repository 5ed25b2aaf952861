#pragma once

// Natural logarithm and exponential for the engine's per-sample paths: the
// gain law on the circuit's feedback path, and the decibel conversions while
// the knob or the part level glides. Both are inline, so the compiler can
// overlap them with the work around them instead of waiting on a library call.
//
// Accuracy: both stay within one unit in the last place of std::log and
// std::exp (so within about 2e-16 relative; fastLog is exactly 0 at 1 and
// keeps its relative accuracy near 1). FastMathTest checks this over the
// whole range. Arguments outside it (0, negatives, subnormals, infinities,
// NaN, or an exponential that would overflow or underflow) take the library
// function, so special values behave exactly as with std::log and std::exp.
//
// Method: a table splits off most of the argument (log: x = 2^k z with z
// near a table point c, log x = k ln 2 + log c + log1p((z - c) / c); exp:
// e^x = 2^(j/128) 2^(k) e^r), and a short Taylor series covers the small
// remainder. No fused multiply-add is needed, so the portable build gets the
// same accuracy as a wide one.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vesk::fastmath
{
namespace detail
{
    constexpr int tableBits = 7;
    constexpr int tableSize = 1 << tableBits;
    constexpr std::uint64_t tableMask = tableSize - 1;

    constexpr long double ln2 = 0.693147180559945309417232121458176568L;

    // Series used only while the tables are formed at compile time, in the
    // widest type the compiler offers.
    constexpr long double logNear1 (long double c)
    {
        const auto s = (c - 1.0L) / (c + 1.0L);
        const auto s2 = s * s;
        long double term = s, sum = 0.0L;

        for (int n = 1; n < 60; n += 2)
        {
            sum += term / n;
            term *= s2;
        }

        return 2.0L * sum;
    }

    constexpr long double expSmall (long double x)
    {
        long double term = 1.0L, sum = 1.0L;

        for (int n = 1; n < 40; ++n)
        {
            term *= x / n;
            sum += term;
        }

        return sum;
    }

    // Entry i covers the z whose bits, less those of 0.6875, have i in bits
    // 45 to 51: z from 0.6875 up in steps of 1/256 below 1 and 1/128 above. The
    // entries on both sides of 1 use c = 1, so that logarithms of numbers near
    // 1 come out of the series alone, with full relative accuracy.
    struct LogEntry
    {
        double c, invC, logC;
    };

    struct LogTable
    {
        LogEntry entries[tableSize] {};
    };

    constexpr LogTable makeLogTable()
    {
        LogTable t;

        for (int i = 0; i < tableSize; ++i)
        {
            const auto units = 48 + i; // steps of 1/128 of the binade; 0.6875 = (1 + 48/128) / 2
            const auto below1 = units < 128;
            const long double lo = below1 ? 0.5L * (1.0L + units / 128.0L) : 1.0L + (units - 128) / 128.0L;
            const long double width = below1 ? 1.0L / 256.0L : 1.0L / 128.0L;
            const auto nextToOne = units == 127 || units == 128;
            const long double c = nextToOne ? 1.0L : lo + 0.5L * width;

            t.entries[i] = { (double) c, (double) (1.0L / c), (double) logNear1 (c) };
        }

        return t;
    }

    struct ExpTable
    {
        double powers[tableSize] {}; // 2^(j / 128)
    };

    constexpr ExpTable makeExpTable()
    {
        ExpTable t;

        for (int j = 0; j < tableSize; ++j)
            t.powers[j] = (double) expSmall (ln2 * j / tableSize);

        return t;
    }

    inline constexpr LogTable logTable = makeLogTable();
    inline constexpr ExpTable expTable = makeExpTable();

    constexpr std::uint64_t logOffset = 0x3fe6000000000000ull; // bits of 0.6875

    // ln 2 split so that k ln2High is exact for any binary exponent k.
    constexpr double ln2High = 0x1.62e42fefa3800p-1;
    constexpr double ln2Low = 0x1.ef35793c76730p-45;

    // ln 2 / 128 split so that n ln2High128 is exact for |n| < 2^17.
    constexpr double ln2High128 = 0x1.62e42fefa0000p-8;
    constexpr double ln2Low128 = 0x1.cf79abc9e3b3ap-47;
    constexpr double perLn2 = 128.0 / 0.6931471805599453;
    constexpr double roundingShift = 0x1.8p52;

    inline std::uint64_t bitsOf (double x) noexcept
    {
        std::uint64_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    inline double fromBits (std::uint64_t b) noexcept
    {
        double x;
        std::memcpy (&x, &b, sizeof x);
        return x;
    }
} // namespace detail

/** The natural logarithm, for the engine's per-sample paths. */
inline double fastLog (double x) noexcept
{
    using namespace detail;

    const auto ix = bitsOf (x);

    // Zero, negatives, subnormals, infinities and NaN.
    if (ix - 0x0010000000000000ull >= 0x7ff0000000000000ull - 0x0010000000000000ull)
        return std::log (x);

    const auto tmp = ix - logOffset;
    const auto& entry = logTable.entries[(tmp >> (52 - tableBits)) & tableMask];
    const auto k = (double) ((std::int64_t) tmp >> 52);
    const auto z = fromBits (ix - (tmp & 0xfff0000000000000ull));

    // z - c is exact (z and c are within a factor of two); so is k ln2High.
    const auto r = (z - entry.c) * entry.invC;
    const auto r2 = r * r;

    // log1p(r) = r + r^2 (-1/2 + r/3 - r^2/4 + ... - r^6/8), |r| <= 1/128,
    // the series taken in pairs of terms for a short chain of dependent steps.
    const auto r4 = r2 * r2;
    const auto p = ((-0.5 + r * (1.0 / 3.0)) + r2 * (-0.25 + r * 0.2))
                   + r4 * ((-1.0 / 6.0 + r * (1.0 / 7.0)) + r2 * -0.125);

    const auto w = k * ln2High + entry.logC;
    const auto hi = w + r;
    const auto lo = (w - hi + r) + k * ln2Low;
    return hi + (lo + r2 * p);
}

/** e^x, for the engine's per-sample paths. */
inline double fastExp (double x) noexcept
{
    using namespace detail;

    // Overflow, underflow, infinities and NaN.
    if (! (std::abs (x) < 708.0))
        return std::exp (x);

    // n = x 128 / ln 2 rounded to the nearest whole number, read from the
    // low bits of the shifted sum; r = x - n ln 2 / 128, |r| <= ln 2 / 256.
    const auto shifted = x * perLn2 + roundingShift;
    const auto n = shifted - roundingShift;
    const auto r = (x - n * ln2High128) - n * ln2Low128;

    // 2^(n / 128): the table gives the fraction, and n's upper bits, moved
    // into the exponent field, the whole power of two.
    const auto nBits = bitsOf (shifted) << (52 - tableBits);
    const auto scale = fromBits (bitsOf (expTable.powers[bitsOf (shifted) & tableMask])
                                 + (nBits & 0xfff0000000000000ull));

    // e^r - 1 = r + r^2 (1/2 + r/6 + r^2/24 + r^3/120)
    const auto r2 = r * r;
    const auto p = (0.5 + r * (1.0 / 6.0)) + r2 * (1.0 / 24.0 + r * (1.0 / 120.0));
    return scale + scale * (r + r2 * p);
}

/** base^exponent for a positive base, through fastLog and fastExp. The
    relative error grows with |exponent ln base|: it stays below
    4e-16 (2 + |exponent ln base|), 3e-14 at worst over the gain law's range. */
inline double fastPow (double base, double exponent) noexcept
{
    return fastExp (exponent * fastLog (base));
}

} // namespace vesk::fastmath
