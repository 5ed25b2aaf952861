#pragma once

#include <cmath>

namespace vesk
{
/** 10^(db / 20), taken through exp: the engine converts gains on every
    sample while the knob or the part level glides, and this agrees with the
    library power function to a few units in the last place at a third of
    its cost. */
inline double dbToGain (double db) noexcept
{
    constexpr double nepersPerDb = 0.11512925464970229;   // ln 10 / 20
    return std::exp (db * nepersPerDb);
}

/** base^exponent for a positive base, through exp and log for the same reason. */
inline double powerOf (double base, double exponent) noexcept
{
    return std::exp (exponent * std::log (base));
}
} // namespace vesk
