#pragma once

// The gain element's law, (v / 0.958 V)^1.062, for the live circuit's
// sub-steps. It sits on the feedback path: each sub-step waits for it before
// the next can start, so it is built for a short chain of dependent steps
// rather than through a logarithm followed by an exponential.
//
// Method: v = m 2^e with m in [1, 2). The power splits into three factors,
//   v^1.062 / 0.958^1.062 = [2^(1.062 e) / 0.958^1.062] [c^1.062] [(1 + t)^1.062]
// with c the centre of the 1/128-wide interval that holds m and t = (m - c) / c,
// |t| < 1/256. The first two come from tables made at compile time and are
// multiplied while t is formed; the last is a binomial series of degree five.
// Accuracy: within four units in the last place of the exact power.
// Arguments outside the tables' range (v below 2^-128 or from 2^128 up,
// subnormals, infinities, NaN) take the logarithm and exponential instead.
#include "engine/CircuitConstants.h"
#include "engine/FastMath.h"

#include <cstdint>

namespace vesk
{
namespace gainlaw
{
    constexpr double volts = circuit::gainLawVolts;
    constexpr double exponent = circuit::gainLawExponent;

    constexpr int mantissaBits = 7;
    constexpr int mantissaEntries = 1 << mantissaBits;
    constexpr int lowestBinade = -128;
    constexpr int binades = 256;

    struct MantissaEntry
    {
        double c, invC, power; // c, 1 / c, c^1.062
    };

    struct Tables
    {
        MantissaEntry mantissa[mantissaEntries] {};
        double binade[binades] {}; // 2^(1.062 e) / 0.958^1.062 for e from lowestBinade
    };

    constexpr long double power (long double c, long double p)
    {
        return fastmath::detail::expSmall (p * fastmath::detail::logNear1 (c));
    }

    constexpr Tables makeTables()
    {
        Tables t;

        for (int i = 0; i < mantissaEntries; ++i)
        {
            const long double c = 1.0L + (i + 0.5L) / mantissaEntries;
            t.mantissa[i] = { (double) c, (double) (1.0L / c), (double) power (c, exponent) };
        }

        const auto scale = power (volts, -exponent);

        for (int j = 0; j < binades; ++j)
        {
            // 2^(1.062 e) as a whole power of two times 2^f, f in [0, 1).
            const auto x = (long double) exponent * (lowestBinade + j);
            auto whole = (long long) x;

            if ((long double) whole > x)
                --whole;

            long double twoToWhole = 1.0L;

            for (long long k = 0; k < whole; ++k)
                twoToWhole *= 2.0L;

            for (long long k = 0; k > whole; --k)
                twoToWhole *= 0.5L;

            const auto fraction = x - (long double) whole;
            t.binade[j] = (double) (twoToWhole * fastmath::detail::expSmall (fraction * fastmath::detail::ln2) * scale);
        }

        return t;
    }

    inline constexpr Tables tables = makeTables();

    // (1 + t)^1.062 - 1 = t (a1 + a2 t + a3 t^2 + a4 t^3 + a5 t^4), binomial.
    constexpr double a1 = exponent;
    constexpr double a2 = a1 * (exponent - 1.0) / 2.0;
    constexpr double a3 = a2 * (exponent - 2.0) / 3.0;
    constexpr double a4 = a3 * (exponent - 3.0) / 4.0;
    constexpr double a5 = a4 * (exponent - 4.0) / 5.0;
} // namespace gainlaw

/** (v / 0.958)^1.062 for v > 0. */
inline double gainLawPower (double v) noexcept
{
    using namespace gainlaw;
    using fastmath::detail::bitsOf;
    using fastmath::detail::fromBits;

    const auto bits = bitsOf (v);
    const auto binade = (int) (bits >> 52) - 1023; // the sign bit is 0 for v > 0
    const auto j = binade - lowestBinade;

    // Binades beyond the table, which also takes in subnormals, infinities
    // and NaN.
    if ((unsigned) j >= (unsigned) binades)
        return fastmath::fastExp (exponent * (fastmath::fastLog (v) - fastmath::fastLog (volts)));

    const auto& entry = tables.mantissa[(bits >> (52 - mantissaBits)) & (mantissaEntries - 1)];
    const auto m = fromBits ((bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull);
    const auto scale = tables.binade[j] * entry.power;

    // m - c is exact: both lie in [1, 2).
    const auto t = (m - entry.c) * entry.invC;
    const auto t2 = t * t;
    const auto series = t * ((a1 + a2 * t) + t2 * ((a3 + a4 * t) + t2 * a5));
    return scale + scale * series;
}
} // namespace vesk
