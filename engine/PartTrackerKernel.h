#pragma once

// The part tracker's per-sample work: the window's running sum, the smoothed
// part level's glide and the drive it sets. Inline, so that the per-sample
// loop forms the input gain without calls into other files: the oversampler
// and the sub-steps wait for it, and the smoothed level moves on nearly every
// sample.

#include "engine/CompressorEngine.h"
#include "engine/Decibels.h"

#include <cmath>

namespace vesk
{
namespace tracker
{
    inline constexpr double levelSnapDb = 1.0e-4;
    inline constexpr double driveMoveRestartDb = 3.0;
} // namespace tracker

inline void CompressorEngine::trackPart (const double (&x)[2], int numInputChannels) noexcept
{
    double sumOfSquares = 0.0;

    for (int c = 0; c < numInputChannels; ++c)
        sumOfSquares += x[c] * x[c];

    ++windowCount;
    windowSum += sumOfSquares * perChannel (numInputChannels);

    if (windowCount >= windowLength)
        closeTrackerWindow();

    if (differs (smoothedLevelDb, partLevelDb))
    {
        const auto diff = partLevelDb - smoothedLevelDb;
        smoothedLevelDb = std::abs (diff) < tracker::levelSnapDb ? partLevelDb
                                                                 : smoothedLevelDb + diff * levelGlideCoeff;
        settingsChanged = true;
        moveDrive (driveForLevel (smoothedLevelDb));
    }
}

inline void CompressorEngine::moveDrive (double newDriveDb) noexcept
{
    if (differs (newDriveDb, driveDb))
    {
        calibratorFollowsDrive (newDriveDb);
        driveDb = newDriveDb;
        driveGain = dbToGain (newDriveDb);
    }

    inputGain = driveGain * circuitGain;
}

inline void CompressorEngine::calibratorFollowsDrive (double newDriveDb) noexcept
{
    // The drive of a young part is still finding its level, and the part
    // itself restarted the averages. Once the part is settled, a drive that
    // wanders far from where the averages last restarted means the part has
    // moved without the tracker starting a new one (a louder section that the
    // part average follows), and what the averages hold is of another level.
    if (partSeconds < maxPartSeconds)
        calibrationDriveDb = newDriveDb;
    else if (std::abs (newDriveDb - calibrationDriveDb) > tracker::driveMoveRestartDb)
    {
        restartCalibratorAveraging();
        calibrationDriveDb = newDriveDb;
    }
}

} // namespace vesk
