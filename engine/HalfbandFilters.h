#pragma once

#include "engine/HalfbandCoefficients.h"

#include <cmath>
#include <cstddef>

namespace vesk
{
/** Magnitudes below this are flushed to zero in every recursive state. */
inline constexpr double flushThreshold = 1.0e-30;

inline double flushed (double value) noexcept
{
    return std::abs (value) < flushThreshold ? 0.0 : value;
}

/** A chain of first-order allpass sections (a + z^-1) / (1 + a z^-1), the
    building block of the polyphase halfband filters. */
template <size_t numSections>
struct AllpassSections
{
    double x[numSections] {};
    double y[numSections] {};

    /** Runs v through the chain using the coefficients of one polyphase branch
        (entries branch, branch + 2, ...) and returns the last section's output. */
    double process (double v, const double* coefficients, int branch) noexcept
    {
        for (size_t s = 0; s < numSections; ++s)
        {
            const auto out = (v - y[s]) * coefficients[(size_t) branch + 2 * s] + x[s];
            x[s] = v;
            y[s] = flushed (out);
            v = out;   // the unflushed value goes on
        }

        return v;
    }

    void reset() noexcept { *this = {}; }
};

using AllpassChain = AllpassSections<4>;
using ShortAllpassChain = AllpassSections<2>;

/** A polyphase allpass halfband filter: two branches and, when decimating, the
    odd-phase input kept from the previous input sample. */
template <typename Chain, const double* table>
struct PolyphaseHalfband
{
    Chain branch0;
    Chain branch1;
    double heldSample = 0.0;
    const double* coefficients = table;

    void reset() noexcept
    {
        branch0.reset();
        branch1.reset();
        heldSample = 0.0;
        coefficients = table;
    }

    /** Decimation: pairs this sample's even phase with the odd phase kept from
        the previous call, then keeps the new odd phase. */
    double decimate (double even, double odd) noexcept
    {
        const auto y = 0.5 * (branch0.process (even, coefficients, 0)
                              + branch1.process (heldSample, coefficients, 1));
        heldSample = odd;
        return y;
    }
};

/** First stage: 1x <-> 2x, four sections per branch. */
using HalfbandFilter = PolyphaseHalfband<AllpassChain, stage1Coefficients>;

/** Second stage: 2x <-> 4x, two sections per branch. */
using ShortHalfbandFilter = PolyphaseHalfband<ShortAllpassChain, stage2Coefficients>;

} // namespace vesk
