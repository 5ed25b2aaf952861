#pragma once

// The engine's small numeric helpers: decibel conversions, the flush of
// recursive states to zero, and an exact comparison.
#include "engine/CircuitConstants.h"
#include "engine/FastMath.h"

#include <cmath>

namespace vesk
{
/** 10^(db / 20): the engine converts gains on every sample while the knob or
    the part level glides, so this goes through the inline exponential, which
    agrees with the library to within a unit in the last place. */
inline double dbToGain (double db) noexcept
{
    constexpr double nepersPerDb = 0.11512925464970229; // ln 10 / 20
    return fastmath::fastExp (db * nepersPerDb);
}

/** base^exponent for a positive base, through the inline logarithm and
    exponential for the same reason. */
inline double powerOf (double base, double exponent) noexcept
{
    return fastmath::fastPow (base, exponent);
}

/** Decibels per neper: 20 / ln 10. */
inline constexpr double dbPerNeper = 8.685889638065035;

/** 20 log10 (gain) through the inline logarithm. */
inline double gainToDb (double gain) noexcept
{
    return dbPerNeper * fastmath::fastLog (gain);
}

/** Powers are floored here before a logarithm, so silence reads as -300 dB
    rather than minus infinity. */
inline constexpr double powerFloor = 1.0e-30;

/** 10 log10 (power) through the library's logarithm, for levels measured
    once per window rather than per sample. */
inline double powerToDb (double power) noexcept
{
    return 10.0 * std::log10 (power + powerFloor);
}

/** Magnitudes below this are flushed to zero in every recursive state. */
inline constexpr double flushThreshold = circuit::flushLevel;

inline double flushed (double value) noexcept
{
    return std::abs (value) < flushThreshold ? 0.0 : value;
}

/** Exact comparison on purpose; a NaN on either side counts as different. */
inline bool differs (double a, double b) noexcept
{
    return ! (a == b);
}

/** 1 / n for the engine's channel count of 1 or 2: a product with it is
    exactly the quotient, without a division on every sample. */
inline double perChannel (int numChannels) noexcept
{
    return numChannels == 2 ? 0.5 : 1.0;
}

} // namespace vesk
