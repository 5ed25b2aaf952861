#pragma once

// The make-up's per-sample work: the calibrator's step (the K-weighting and
// the averages around the simulations), the loudness table read at the knob
// and the smoothed part level, and the output gain formed from it. Inline,
// so that the per-sample loop runs it without a call into another file (the
// part level moves on nearly every sample, and on a glide so does the knob).

#include "engine/CompressorEngine.h"
#include "engine/Decibels.h"
#include "engine/LoudnessTable.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace makeup
{
    inline constexpr double maxCorrectionDb = 12.0;

    // The calibrator's averaging time, from a new session's short one up to
    // its longest, and its second average's, of that time.
    inline constexpr double lastTauSeconds = 8.0;
    inline constexpr double slowAverageRatio = 0.3125;

    // Transposed direct form II; c = b0, b1, b2, a1, a2.
    inline double runBiquad (const double (&c)[5], double& s1, double& s2, double x) noexcept
    {
        const auto y = c[0] * x + s1;
        s1 = flushed (c[1] * x - c[3] * y + s2);
        s2 = flushed (c[2] * x - c[4] * y);
        return y;
    }

#if VESK_HALFBAND_PAIRS
    // runBiquad on both channels at once, one to each lane of an SSE2
    // register: the same operations lane for lane, so the same bits.
    inline __m128d runBiquadPair (const double (&c)[5], double (&s1)[2], double (&s2)[2], __m128d x) noexcept
    {
        const auto b = [&c] (int i) { return _mm_set1_pd (c[i]); };
        const auto y = _mm_add_pd (_mm_mul_pd (b (0), x), _mm_loadu_pd (s1));
        _mm_storeu_pd (s1, flushedPair (_mm_add_pd (_mm_sub_pd (_mm_mul_pd (b (1), x), _mm_mul_pd (b (3), y)), _mm_loadu_pd (s2))));
        _mm_storeu_pd (s2, flushedPair (_mm_sub_pd (_mm_mul_pd (b (2), x), _mm_mul_pd (b (4), y))));
        return y;
    }
#endif

    // Where a knob value falls between the table's columns.
    struct ColumnPosition
    {
        int column;
        double fraction;
    };

    inline ColumnPosition columnPosition (double knob) noexcept
    {
        const auto u = clampKnob (knob) / loudnessKnobStep;
        const auto column = std::min ((int) u, loudnessColumns - 2);
        return { column, u - column };
    }

    inline double rowAt (int r, ColumnPosition at) noexcept
    {
        return (1.0 - at.fraction) * loudnessTable[r][at.column] + at.fraction * loudnessTable[r][at.column + 1];
    }

    // Where a part level falls between the table's rows: the row below and
    // the position above it. A level that is not a number reads the
    // quietest row.
    struct RowPosition
    {
        int row;
        double fraction;
    };

    inline RowPosition rowPosition (double levelDb) noexcept
    {
        const auto level = levelDb > partLevelAxis[0] ? std::min (levelDb, partLevelAxis[loudnessRows - 1])
                                                      : partLevelAxis[0];
        int row = 0;

        for (int r = 1; r < loudnessRows - 1; ++r)
            if (partLevelAxis[r] < level)
                row = r;

        return { row, (level - partLevelAxis[row]) / (partLevelAxis[row + 1] - partLevelAxis[row]) };
    }

    inline double betweenRows (double below, double above, RowPosition at) noexcept
    {
        return below * (1.0 - at.fraction) + above * at.fraction;
    }

    inline double columnAtLevel (const LoudnessColumn& column, RowPosition at) noexcept
    {
        return betweenRows (column.rowDb[at.row], column.rowDb[at.row + 1], at);
    }

    // LoudnessColumn::at (knob).atLevel (levelDb), forming only the two rows
    // the level reads: for a knob that moves on every sample.
    inline double loudnessAtMovingKnob (double knob, double levelDb) noexcept
    {
        const auto column = columnPosition (knob);
        const auto row = rowPosition (levelDb);
        return betweenRows (rowAt (row.row, column), rowAt (row.row + 1, column), row);
    }
} // namespace makeup

inline double LoudnessColumn::atLevel (double levelDb) const noexcept
{
    return makeup::columnAtLevel (*this, makeup::rowPosition (levelDb));
}

inline double CompressorEngine::weighInput (const double (&x)[2], int numInputChannels) noexcept
{
    double powerSum = 0.0;
    auto channelsOneByOne = numInputChannels;

#if VESK_HALFBAND_PAIRS
    if (numInputChannels == 2)
    {
        const auto shelved = makeup::runBiquadPair (shelfCoeffs, kState[0], kState[1], _mm_loadu_pd (x));
        const auto weighted = makeup::runBiquadPair (highPassCoeffs, kState[2], kState[3], shelved);
        const auto squares = _mm_mul_pd (weighted, weighted);

        // The sum in channel order, as below.
        powerSum = (powerSum + _mm_cvtsd_f64 (squares)) + _mm_cvtsd_f64 (_mm_unpackhi_pd (squares, squares));
        channelsOneByOne = 0;
    }
#endif

    for (int c = 0; c < channelsOneByOne; ++c)
    {
        const auto shelved = makeup::runBiquad (shelfCoeffs, kState[0][c], kState[1][c], x[c]);
        const auto weighted = makeup::runBiquad (highPassCoeffs, kState[2][c], kState[3][c], shelved);
        powerSum += weighted * weighted;
    }

    fastInputPower = flushed (fastInputPower + (powerSum * perChannel (numInputChannels) - fastInputPower) * fastPowerCoeff);
    return powerSum;
}

inline SimulationStep CompressorEngine::calibrate (const double (&x)[2], int numInputChannels, double peak) noexcept
{
    const auto powerSum = weighInput (x, numInputChannels);

    if (! std::isfinite (peak))
        peak = 0.0;

    const auto gateOpen = fastInputPower > gateLevel;

    // The averages start short so that a new session settles quickly, and
    // lengthen to eight seconds as gated audio accumulates.
    const auto tau = calibrationTau;
    const auto powerWeight = tau < makeup::lastTauSeconds ? basePeriod / tau : powerCoeffAtCap;
    const auto slowPowerWeight = tau < makeup::lastTauSeconds ? basePeriod / (makeup::slowAverageRatio * tau) : slowCoeffAtCap;

    SimulationStep step;
    step.peak = peak;
    step.powerSum = powerSum;
    step.powerWeight = powerWeight;
    step.slowPowerWeight = slowPowerWeight;
    step.gateOpen = gateOpen;
    step.peakAttackCoeff = simAttackCoeff;
    step.peakReleaseFactor = simReleaseFactor;
    step.peakSlope = peakSlope;
    step.gainElementRest = gainElementRest;
    step.shaperK = shaperK;
    step.driveGain = driveGain;

    if (gateOpen)
    {
        // The input is averaged as the circuit receives it, after the drive,
        // like the simulated outputs. When a new section brings a new drive,
        // the circuit works at the same level as before, and what the
        // averages hold of the old section stays valid for the new one.
        const auto drivenPower = powerSum * (driveGain * driveGain);
        inputPower += (drivenPower - inputPower) * powerWeight;
        inputPowerSlow += (inputPower - inputPowerSlow) * slowPowerWeight;

        if (calibrationTau < makeup::lastTauSeconds)
            calibrationTau = std::min (calibrationTau + 0.5 * basePeriod, makeup::lastTauSeconds);
    }

    return step;
}

inline void CompressorEngine::takeWindowVerdict() noexcept
{
    if (windowVerdict != WindowVerdict::open)
    {
        transferCalibratorCheckpoint (windowVerdict == WindowVerdict::kept);
        windowVerdict = WindowVerdict::open;
    }
}

inline void CompressorEngine::updateCorrections (bool changed)
{
    if (--correctionCountdown > 0)
    {
        if (changed)
            updateOutputGainForLevel();

        return;
    }

    formCorrections();
}

inline void CompressorEngine::updateOutputGainForLevel() noexcept
{
    // Only the calibrator's correction is limited; the table and the drive
    // always apply in full.
    if (! (knob == makeupCorrectionKnob))
    {
        const auto at = segmentAt (knob);
        const auto* corrections = breakpoints.correctionDb;
        const auto correctionDb = corrections[at.index] + at.fraction * (corrections[at.index + 1] - corrections[at.index]);
        makeupCorrectionDb = std::clamp (correctionDb, -makeup::maxCorrectionDb, makeup::maxCorrectionDb);
        makeupCorrectionKnob = knob;
    }

    // The knob rests far more often than the part level, so the table's
    // column is kept for a knob that stays from one sample to the next; a
    // gliding knob reads the two rows it needs straight from the table.
    double tableDb;

    if (knob == makeupColumnKnob)
        tableDb = makeupColumn.atLevel (smoothedLevelDb);
    else if (knob == makeupLastKnob)
    {
        makeupColumnKnob = knob;
        makeupColumn = LoudnessColumn::at (knob);
        tableDb = makeupColumn.atLevel (smoothedLevelDb);
    }
    else
    {
        makeupLastKnob = knob;
        tableDb = makeup::loudnessAtMovingKnob (knob, smoothedLevelDb);
    }

    const auto gainDb = tableDb - driveDb + makeupCorrectionDb;

    if (differs (gainDb, outputGainDb))
    {
        outputGainDb = gainDb;
        outputGain = dbToGain (gainDb);
    }
}

} // namespace vesk
