#pragma once

#include "engine/Decibels.h"
#include "engine/HalfbandCoefficients.h"

#include <cmath>
#include <cstddef>

// Every x86-64 processor has SSE2; elsewhere the branches run one by one.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define VESK_HALFBAND_PAIRS 1
#else
#define VESK_HALFBAND_PAIRS 0
#endif

namespace vesk
{
/** The two polyphase branches of a halfband filter: two chains of
    first-order allpass sections (a + z^-1) / (1 + a z^-1), each section's
    states kept side by side, branch 0 then branch 1. The branches are
    independent, so each section of both runs as one pair of operations in
    one vector register. */
template <size_t numSections>
struct AllpassBranchPair
{
    double x[numSections][2] {};
    double y[numSections][2] {};

    /** Runs v[0] through branch 0 and v[1] through branch 1, in place, with
        the coefficients of a stage table (entries 2s and 2s + 1 for section
        s). */
    void process (double (&v)[2], const double* coefficients) noexcept
    {
#if VESK_HALFBAND_PAIRS
        // The same arithmetic as below, both branches in one register; the
        // flush keeps a +0 where the value is below the threshold.
        const auto threshold = _mm_set1_pd (flushThreshold);
        const auto magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll));
        auto in = _mm_loadu_pd (v);

        for (size_t s = 0; s < numSections; ++s)
        {
            const auto out = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (in, _mm_loadu_pd (y[s])), _mm_loadu_pd (coefficients + 2 * s)),
                                         _mm_loadu_pd (x[s]));
            _mm_storeu_pd (x[s], in);
            const auto tiny = _mm_cmplt_pd (_mm_and_pd (out, magnitude), threshold);
            _mm_storeu_pd (y[s], _mm_andnot_pd (tiny, out));
            in = out; // the unflushed value goes on
        }

        _mm_storeu_pd (v, in);
#else
        for (size_t s = 0; s < numSections; ++s)
        {
            for (size_t b = 0; b < 2; ++b)
            {
                const auto out = (v[b] - y[s][b]) * coefficients[2 * s + b] + x[s][b];
                x[s][b] = v[b];
                y[s][b] = flushed (out);
                v[b] = out; // the unflushed value goes on
            }
        }
#endif
    }

    void reset() noexcept { *this = {}; }
};

/** A polyphase allpass halfband filter: its two branches and, when
    decimating, the odd-phase input kept from the previous input sample. */
template <size_t numSections, const double* table>
struct PolyphaseHalfband
{
    AllpassBranchPair<numSections> branches;
    double heldSample = 0.0;

    void reset() noexcept
    {
        branches.reset();
        heldSample = 0.0;
    }

    /** Interpolation: both branches run on the input; returns the two phases
        in time order. */
    void interpolate (double in, double (&phases)[2]) noexcept
    {
        phases[0] = phases[1] = in;
        branches.process (phases, table);
    }

    /** Decimation: pairs this sample's even phase with the odd phase kept from
        the previous call, then keeps the new odd phase. */
    double decimate (double even, double odd) noexcept
    {
        double v[2] { even, heldSample };
        branches.process (v, table);
        heldSample = odd;
        return 0.5 * (v[0] + v[1]);
    }
};

/** First stage: 1x <-> 2x, four sections per branch. */
using HalfbandFilter = PolyphaseHalfband<4, stage1Coefficients>;

/** Second stage: 2x <-> 4x, two sections per branch. */
using ShortHalfbandFilter = PolyphaseHalfband<2, stage2Coefficients>;

} // namespace vesk
