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
/** Whether every value of a state array, of any rank, is zero. */
inline bool allZero (double value) noexcept
{
    return value == 0.0;
}

template <typename T, size_t n>
bool allZero (const T (&values)[n]) noexcept
{
    for (const auto& v : values)
        if (! allZero (v))
            return false;

    return true;
}

#if VESK_HALFBAND_PAIRS
/** v with each lane whose magnitude is below the flush threshold set to +0,
    as flushed() does one value. */
inline __m128d flushedPair (__m128d v) noexcept
{
    const auto magnitude = _mm_and_pd (v, _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll)));
    return _mm_andnot_pd (_mm_cmplt_pd (magnitude, _mm_set1_pd (flushThreshold)), v);
}

/** Two allpass branches through their chains of sections, one section of
    both per pair of operations: the branches' states of section s sit at
    x[s] + at and y[s] + at, their coefficients at coefficients[2s] and
    [2s + 1]. The same arithmetic as one branch at a time, lane for lane. */
template <size_t numSections, size_t stride>
inline __m128d throughSectionPairs (double (&x)[numSections][stride], double (&y)[numSections][stride], size_t at,
                                    const double* coefficients, __m128d in) noexcept
{
    for (size_t s = 0; s < numSections; ++s)
    {
        const auto out = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (in, _mm_loadu_pd (y[s] + at)), _mm_loadu_pd (coefficients + 2 * s)),
                                     _mm_loadu_pd (x[s] + at));
        _mm_storeu_pd (x[s] + at, in);
        _mm_storeu_pd (y[s] + at, flushedPair (out));
        in = out; // the unflushed value goes on
    }

    return in;
}
#endif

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
        _mm_storeu_pd (v, throughSectionPairs (x, y, 0, coefficients, _mm_loadu_pd (v)));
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

    bool atRest() const noexcept { return allZero (x) && allZero (y); }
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

    bool atRest() const noexcept { return branches.atRest() && heldSample == 0.0; }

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

/** Two polyphase halfband filters with the same coefficients, side by side:
    the second stage of a channel's oversampler, one filter per first-stage
    branch. Each section keeps its four states in a row (filter 0's branches,
    then filter 1's), so that the wide build runs a section of both filters
    as one operation on a 256-bit register; the portable build runs it as two
    pairs, each exactly as PolyphaseHalfband runs one filter. */
template <size_t numSections, const double* table>
struct PolyphaseHalfbandTwin
{
    double x[numSections][4] {};
    double y[numSections][4] {};
    double heldSample[4] {}; // filter 0's in 0, filter 1's in 2

    void reset() noexcept { *this = {}; }

    bool atRest() const noexcept { return allZero (x) && allZero (y) && allZero (heldSample); }

    /** Interpolation: filter 0 runs on a0, filter 1 on a1; out receives
        filter 0's two phases, then filter 1's. */
    void interpolate (double a0, double a1, double (&out)[4]) noexcept
    {
        out[0] = out[1] = a0;
        out[2] = out[3] = a1;
        processPortable (out);
    }

    /** Decimation of four sub-samples: filter 0 takes in[0] and in[1],
        filter 1 in[2] and in[3]. */
    void decimate (const double (&in)[4], double& m0, double& m1) noexcept
    {
        double v[4] { in[0], heldSample[0], in[2], heldSample[2] };
        processPortable (v);
        heldSample[0] = in[1];
        heldSample[2] = in[3];
        m0 = 0.5 * (v[0] + v[1]);
        m1 = 0.5 * (v[2] + v[3]);
    }

    void processPortable (double (&v)[4]) noexcept
    {
#if VESK_HALFBAND_PAIRS
        for (size_t half = 0; half < 4; half += 2)
            _mm_storeu_pd (v + half, throughSectionPairs (x, y, half, table, _mm_loadu_pd (v + half)));
#else
        for (size_t s = 0; s < numSections; ++s)
        {
            for (size_t b = 0; b < 4; ++b)
            {
                const auto out = (v[b] - y[s][b]) * table[2 * s + b % 2] + x[s][b];
                x[s][b] = v[b];
                y[s][b] = flushed (out);
                v[b] = out;
            }
        }
#endif
    }
};

/** First stage: 1x <-> 2x, four sections per branch. */
using HalfbandFilter = PolyphaseHalfband<4, stage1Coefficients>;

/** Second stage: 2x <-> 4x, two sections per branch, two filters per
    channel. */
using ShortHalfbandTwin = PolyphaseHalfbandTwin<2, stage2Coefficients>;

} // namespace vesk
