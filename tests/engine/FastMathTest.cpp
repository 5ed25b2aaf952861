#include "engine/Decibels.h"
#include "engine/FastMath.h"
#include "engine/GainLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;
using namespace vesk::fastmath;

namespace
{
// Distance from the library's result in units of its last place.
double ulpsFrom (double value, double reference)
{
    if (value == reference)
        return 0.0;

    const auto ulp = std::nextafter (std::abs (reference), std::numeric_limits<double>::infinity()) - std::abs (reference);
    return std::abs (value - reference) / ulp;
}

// A reproducible sweep that visits every table entry many times over.
template <typename Visit>
void sweep (double from, double to, int steps, Visit visit)
{
    std::uint64_t seed = 12345;

    for (int i = 0; i <= steps; ++i)
    {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const auto jitter = (double) (seed >> 11) * 0x1.0p-53;
        visit (from + (to - from) * (i + jitter) / (steps + 1));
    }
}
} // namespace

TEST (FastLog, StaysWithinAUnitInTheLastPlaceOfTheLibrary)
{
    // Ranges in log x: the whole normal range, the table's span around 1,
    // and the numbers right next to 1, where the result is tiny.
    struct Case
    {
        const char* name;
        double fromLog, toLog;
        int steps;
    };
    const Case cases[] {
        { "whole range", -708.0, 709.0, 400000 },
        { "one binade each side of 1", -0.7, 0.7, 400000 },
        { "next to 1", -1e-6, 1e-6, 100000 },
        { "the side chain's volts", std::log (1e-30), std::log (48.0), 200000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double worst = 0.0;
        sweep (c.fromLog, c.toLog, c.steps, [&] (double l) {
            const auto x = std::exp (l);
            worst = std::max (worst, ulpsFrom (fastLog (x), std::log (x)));
        });
        EXPECT_LE (worst, 1.0);
    }
}

TEST (FastLog, IsExactAtOneAndAtPowersOfTwo)
{
    EXPECT_EQ (fastLog (1.0), 0.0);

    for (int k = -1022; k <= 1023; k += 7)
        EXPECT_LE (ulpsFrom (fastLog (std::ldexp (1.0, k)), k * 0.6931471805599453), 1.0) << k;
}

TEST (FastLog, SpecialValuesAreThoseOfTheLibrary)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto smallest = std::numeric_limits<double>::denorm_min();

    EXPECT_EQ (fastLog (0.0), -inf);
    EXPECT_EQ (fastLog (inf), inf);
    EXPECT_TRUE (std::isnan (fastLog (-1.0)));
    EXPECT_TRUE (std::isnan (fastLog (std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ (fastLog (smallest), std::log (smallest));
    EXPECT_EQ (fastLog (1e-310), std::log (1e-310));
}

TEST (FastExp, StaysWithinAUnitInTheLastPlaceOfTheLibrary)
{
    struct Case
    {
        const char* name;
        double from, to;
        int steps;
    };
    const Case cases[] {
        { "whole range", -707.9, 707.9, 400000 },
        { "decibel conversions", -20.0, 20.0, 400000 },
        { "near zero", -1e-3, 1e-3, 100000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double worst = 0.0;
        sweep (c.from, c.to, c.steps, [&] (double x) { worst = std::max (worst, ulpsFrom (fastExp (x), std::exp (x))); });
        EXPECT_LE (worst, 1.0);
    }
}

TEST (FastExp, EdgesAndSpecialValuesAreThoseOfTheLibrary)
{
    const auto inf = std::numeric_limits<double>::infinity();

    EXPECT_EQ (fastExp (0.0), 1.0);
    EXPECT_EQ (fastExp (-0.0), 1.0);

    for (const auto x : { 707.99, -707.99, 708.0, -708.0, 709.7, -745.0, -800.0, 800.0 })
        EXPECT_LE (ulpsFrom (fastExp (x), std::exp (x)), 1.0) << x;

    EXPECT_EQ (fastExp (inf), inf);
    EXPECT_EQ (fastExp (-inf), 0.0);
    EXPECT_TRUE (std::isnan (fastExp (std::numeric_limits<double>::quiet_NaN())));
}

TEST (FastPow, MatchesTheLibraryOverTheEnginesUses)
{
    // The gain law and the threshold sweep the base; the knob law's resistor
    // travels sweep the exponent of a fixed base. The error of a power taken
    // through a logarithm grows with |exponent ln base|: the bound is
    // 4e-16 (2 + |exponent ln base|), which is 3e-14 at the gain law's
    // smallest control voltage.
    struct Case
    {
        const char* name;
        double fromBase, toBase, fromExponent, toExponent;
    };
    const Case cases[] {
        { "gain law", 1e-30, 60.0, 1.062, 1.062 },
        { "threshold", 6.6, 4501.0, 0.416, 0.416 },
        { "feedback resistor, lower travel", 39.285714285714285, 39.285714285714285, 0.0, 1.0 },
        { "attack resistor", 0.22, 0.22, 0.0, 1.0 },
        { "release resistor", 0.5555555555555556, 0.5555555555555556, 0.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double worst = 0.0;
        sweep (0.0, 1.0, 100000, [&] (double t) {
            const auto base = std::exp (std::log (c.fromBase) + t * (std::log (c.toBase) - std::log (c.fromBase)));
            const auto exponent = c.fromExponent + t * (c.toExponent - c.fromExponent);
            const auto reference = std::pow (base, exponent);
            const auto error = std::abs (fastPow (base, exponent) / reference - 1.0);
            worst = std::max (worst, error / (2.0 + std::abs (exponent * std::log (base))));
        });
        EXPECT_LE (worst, 4e-16);
    }
}

TEST (DecibelConversion, AgreesWithTheLibrary)
{
    struct Case
    {
        double db;
    };
    const Case cases[] { { -120.0 }, { -23.72 }, { -3.0 }, { 0.0 }, { 0.5 }, { 6.0206 }, { 41.432 } };

    for (const auto& c : cases)
    {
        const auto gain = std::pow (10.0, c.db / 20.0);
        EXPECT_NEAR (dbToGain (c.db), gain, 3e-15 * gain) << c.db;
        EXPECT_NEAR (gainToDb (gain), c.db, 1e-13) << c.db;
    }

    EXPECT_EQ (dbToGain (0.0), 1.0);
    EXPECT_EQ (gainToDb (1.0), 0.0);
}

TEST (GainLawPower, StaysWithinFourUnitsInTheLastPlaceOfTheExactPower)
{
    // The side chain's own range, every binade the tables hold, and beyond
    // them on both sides (the logarithm-and-exponential way).
    struct Case
    {
        const char* name;
        double fromLog, toLog;
        int steps;
        double ulps;
    };
    const Case cases[] {
        { "the side chain's volts", std::log (1e-30), std::log (48.0), 400000, 4.0 },
        { "the tables' binades", -128.0 * M_LN2, 128.0 * M_LN2, 400000, 4.0 },
        { "below the tables", std::log (1e-300), -128.0 * M_LN2, 20000, 1000.0 },
        { "above the tables", 128.0 * M_LN2, std::log (1e300), 20000, 1000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double worst = 0.0;
        sweep (c.fromLog, c.toLog, c.steps, [&] (double l) {
            const auto v = std::exp (l);
            // The law's constants as the engine holds them, in doubles.
            const auto exact = (double) std::pow ((long double) v / (long double) 0.958, (long double) 1.062);
            worst = std::max (worst, ulpsFrom (gainLawPower (v), exact));
        });
        EXPECT_LE (worst, c.ulps);
    }

    // The law's own fixed point, and special values.
    EXPECT_LE (ulpsFrom (gainLawPower (0.958), 1.0), 4.0);
    EXPECT_EQ (gainLawPower (std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE (std::isnan (gainLawPower (std::numeric_limits<double>::quiet_NaN())));
    EXPECT_GE (gainLawPower (std::numeric_limits<double>::denorm_min()), 0.0);
}
