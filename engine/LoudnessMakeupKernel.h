#pragma once

// The make-up's per-sample work: the loudness table read at the knob and the
// smoothed part level, and the output gain formed from it. Inline, so that
// the per-sample loop runs it without a call into another file (the part
// level moves on nearly every sample, and on a glide so does the knob).

#include "engine/CompressorEngine.h"
#include "engine/Decibels.h"
#include "engine/LoudnessTable.h"

#include <algorithm>

namespace vesk
{
namespace makeup
{
    inline constexpr double maxCorrectionDb = 12.0;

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
