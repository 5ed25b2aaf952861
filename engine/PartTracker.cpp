// The part tracker: learns the loudness of the current section of music and
// drives the circuit so that the part sits at the working level.
#include "engine/CompressorEngine.h"
#include "engine/Decibels.h"
#include "engine/PartTrackerKernel.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
    constexpr double windowSeconds = 0.05;
    constexpr double absoluteGateDb = -60.0;
    constexpr double slowAverageFactor = 0.05;
    constexpr double partChangeOffsetDb = 6.0;
    constexpr double partChangeSeconds = 3.0;
    constexpr double relativeGateDb = 20.0;
    constexpr double levelGlideSeconds = 0.5;

    constexpr double clickRiseDb = 20.0;
    constexpr int clickWindows = 4;

    const double lowestPartPower = std::pow (10.0, minPartLevelDb / 10.0);
    const double highestPartPower = std::pow (10.0, maxPartLevelDb / 10.0);

    // Keeps a learned power within the part levels a stored state may hold.
    double boundedPower (double power)
    {
        return std::clamp (power, lowestPartPower, highestPartPower);
    }
}

void CompressorEngine::preparePartTracker()
{
    windowLength = std::max ((int) std::lround (windowSeconds * sampleRate), 1);
    levelGlideCoeff = -std::expm1 (-1.0 / (levelGlideSeconds * sampleRate));
    windowSum = 0.0;
    windowCount = 0;
}

void CompressorEngine::trackPart (const float* const* in, int numInputChannels, int sampleIndex)
{
    const auto m = std::min (numInputChannels, 2);
    double x[2] {};

    for (int c = 0; c < m; ++c)
        x[c] = hostSample (in[c][sampleIndex]);

    trackPart (x, m);
    breakpointsFollowDrive();
}

void CompressorEngine::closeTrackerWindow() noexcept
{
    const auto meanSquare = windowSum / windowCount;
    const auto levelDb = powerToDb (meanSquare);
    windowSum = 0.0;
    windowCount = 0;

    // A window far louder than the part is a click or a fault in the
    // audio while it stays this short; a longer run is a louder section,
    // which the tracker then follows as ever.
    const auto loud = partSeconds > 0.0 && levelDb > partLevelDb + clickRiseDb;
    loudWindowsInRow = loud ? std::min (loudWindowsInRow + 1, clickWindows + 1) : 0;
    windowVerdict = loud && loudWindowsInRow <= clickWindows ? WindowVerdict::discarded : WindowVerdict::kept;

    if (levelDb > absoluteGateDb && windowVerdict == WindowVerdict::kept)
    {
        slowPower = slowPower <= 0.0 ? boundedPower (meanSquare)
                                     : boundedPower (slowPower + slowAverageFactor * (meanSquare - slowPower));
        const auto slowDb = powerToDb (slowPower);

        if (partSeconds > 0.0 && std::abs (slowDb - partLevelDb) > partChangeOffsetDb)
            offSeconds += windowSeconds;
        else
            offSeconds = std::max (offSeconds - windowSeconds, 0.0);

        if (offSeconds >= partChangeSeconds)
        {
            partPower = slowPower;
            partSeconds = windowSeconds;
            partLevelDb = slowDb;
            offSeconds = 0.0;
            restartCalibratorAveraging();
        }

        if (partSeconds <= 0.0 || levelDb > partLevelDb - relativeGateDb)
        {
            // A running mean over the first ten seconds, an exponential
            // average after that.
            partSeconds = std::min (maxPartSeconds, partSeconds + windowSeconds);
            partPower = boundedPower (partPower + (windowSeconds / partSeconds) * (meanSquare - partPower));
            partLevelDb = powerToDb (partPower);
        }
    }
}

void CompressorEngine::breakpointsFollowDrive() noexcept
{
    // The simulated circuits see the same drive as the real one.
    for (int i = 0; i < BreakpointBank::lanes; ++i)
    {
        breakpoints.inputGain[i] = breakpoints.circuitGain[i] * driveGain;
        breakpoints.outputScale[i] = (1.0 + gainElementRest) * breakpoints.inputGain[i];
    }
}

void CompressorEngine::setDrive (double newDriveDb)
{
    moveDrive (newDriveDb);
    breakpointsFollowDrive();
}

} // namespace vesk
