// Loudness make-up: the output gain comes from the loudness table, corrected by
// a running calibrator that simulates the circuit at eleven knob settings on
// the real input and compares K-weighted loudness in and out.
#include "engine/CalibratorSimulation.h"
#include "engine/CircuitConstants.h"
#include "engine/CompressorEngine.h"
#include "engine/Decibels.h"
#include "engine/LoudnessMakeupKernel.h"
#include "engine/LoudnessTable.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace vesk
{
namespace
{
    using circuit::peakAttackSeconds;
    using circuit::peakReleaseSeconds;

    constexpr int correctionInterval = 32;

    constexpr double fastAverageSeconds = 0.05;
    using makeup::lastTauSeconds;
    using makeup::slowAverageRatio;
    constexpr double firstTauSeconds = 0.4;

    // K-weighting: a +4 dB high shelf around 1.7 kHz and a 38 Hz high-pass,
    // both bilinear with pre-warping, so they hold at every sample rate.
    constexpr double shelfWarp = 5284.078578647628;           // pi x 1681.974450955533 Hz
    constexpr double shelfGainExponent = 0.19999219269866736; // 3.999843853973347 dB / 20
    constexpr double shelfBandExponent = 0.4996667741545416;
    constexpr double shelfQ = 0.7071752369554196;
    constexpr double highPassWarp = 119.8061151453059; // pi x 38.13547087602444 Hz
    constexpr double highPassQ = 0.5003270373238773;
    constexpr double halfPi = 1.5707963267948966;

    // Below twice the shelf's corner the warped frequency passes half the
    // sample rate and the filter cannot be formed; such a stage passes the
    // signal unchanged.
    void setPassThrough (double (&c)[5])
    {
        c[0] = 1.0;
        c[1] = c[2] = c[3] = c[4] = 0.0;
    }

    void setShelf (double (&c)[5], double sampleRate)
    {
        const auto angle = shelfWarp / sampleRate;

        if (! (angle < halfPi))
            return setPassThrough (c);

        const auto k = std::tan (angle);
        const auto vh = std::pow (10.0, shelfGainExponent);
        const auto vb = std::pow (vh, shelfBandExponent);
        const auto a0 = 1.0 + k / shelfQ + k * k;

        c[0] = (vh + vb * k / shelfQ + k * k) / a0;
        c[1] = 2.0 * (k * k - vh) / a0;
        c[2] = (vh - vb * k / shelfQ + k * k) / a0;
        c[3] = 2.0 * (k * k - 1.0) / a0;
        c[4] = (1.0 - k / shelfQ + k * k) / a0;
    }

    void setHighPass (double (&c)[5], double sampleRate)
    {
        const auto angle = highPassWarp / sampleRate;

        if (! (angle < halfPi))
            return setPassThrough (c);

        const auto k = std::tan (angle);
        const auto a0 = 1.0 + k / highPassQ + k * k;

        c[0] = 1.0;
        c[1] = -2.0;
        c[2] = 1.0;
        c[3] = 2.0 * (k * k - 1.0) / a0;
        c[4] = (1.0 - k / highPassQ + k * k) / a0;
    }
}

static_assert (LoudnessColumn::rows == loudnessRows);

LoudnessColumn LoudnessColumn::at (double knob) noexcept
{
    const auto position = makeup::columnPosition (knob);
    LoudnessColumn c;

    for (int r = 0; r < rows; ++r)
        c.rowDb[r] = makeup::rowAt (r, position);

    return c;
}

double loudnessTableLookup (double knob, double levelDb)
{
    return LoudnessColumn::at (knob).atLevel (levelDb);
}

namespace
{
    // The table's columns at the breakpoints' knob values, which never
    // change: the corrections read them on every update.
    struct BreakpointColumns
    {
        LoudnessColumn column[numBreakpoints];

        BreakpointColumns() noexcept
        {
            for (int i = 0; i < numBreakpoints; ++i)
                column[i] = LoudnessColumn::at (knobBreakpoints[i]);
        }
    };

    const BreakpointColumns breakpointColumns;
}

void CompressorEngine::prepareLoudness()
{
    basePeriod = 1.0 / sampleRate;
    simAttackCoeff = -std::expm1 (-basePeriod / peakAttackSeconds);
    simReleaseFactor = std::exp (-basePeriod / peakReleaseSeconds);
    powerCoeffAtCap = basePeriod / lastTauSeconds;
    slowCoeffAtCap = basePeriod / (slowAverageRatio * lastTauSeconds);
    fastPowerCoeff = -std::expm1 (-1.0 / (fastAverageSeconds * sampleRate));
    gateLevel = 1.0e-6;

    setShelf (shelfCoeffs, sampleRate);
    setHighPass (highPassCoeffs, sampleRate);
}

void CompressorEngine::resetLoudness()
{
    // Only the running simulations restart; what the calibrator has learned
    // (the power averages, the corrections, its averaging time) stays.
    for (int i = 0; i < BreakpointBank::lanes; ++i)
    {
        breakpoints.simV1[i] = 0.0;
        breakpoints.simV2[i] = 0.0;
        breakpoints.simPeak[i] = 0.0;
        breakpoints.simOutput[i] = 0.0;
    }

    for (auto& state : kState)
        std::fill (std::begin (state), std::end (state), 0.0);

    fastInputPower = 0.0;
    transferCalibratorCheckpoint (true);
}

void CompressorEngine::transferCalibratorCheckpoint (bool save) noexcept
{
    const auto transfer = [save] (auto& live, auto& kept) {
        if (save)
            kept = live;
        else
            live = kept;
    };

    const auto transferArray = [&] (auto& live, auto& kept) {
        for (size_t i = 0; i < std::size (live); ++i)
            transfer (live[i], kept[i]);
    };

    transferArray (breakpoints.simV1, checkpoint.simV1);
    transferArray (breakpoints.simV2, checkpoint.simV2);
    transferArray (breakpoints.simPeak, checkpoint.simPeak);
    transferArray (breakpoints.simOutput, checkpoint.simOutput);
    transferArray (breakpoints.outputPower, checkpoint.outputPower);
    transferArray (breakpoints.outputPowerSlow, checkpoint.outputPowerSlow);

    for (size_t c = 0; c < std::size (kState); ++c)
        transferArray (kState[c], checkpoint.kState[c]);

    transfer (fastInputPower, checkpoint.fastInputPower);
    transfer (inputPower, checkpoint.inputPower);
    transfer (inputPowerSlow, checkpoint.inputPowerSlow);
    transfer (calibrationTau, checkpoint.calibrationTau);
}

void CompressorEngine::restartCalibratorAveraging() noexcept
{
    // The averages keep what they hold, so the corrections carry on from
    // where they were; they only become short again, as in a new session,
    // so that the new material soon outweighs the old.
    calibrationTau = checkpoint.calibrationTau = firstTauSeconds;
}

void CompressorEngine::formCorrections()
{
    correctionCountdown = correctionInterval;

    // How far each simulated output falls short of the driven input's
    // loudness, over and above what the table already makes up. Both powers
    // carry the drive, so their ratio is the circuit's own; the output gain
    // takes the drive out in full on its own. All the columns are read at
    // the same part level, so its place between the rows is found once.
    const auto level = makeup::rowPosition (smoothedLevelDb);

    for (int i = 0; i < numBreakpoints; ++i)
    {
        const auto outputPowerSlow = breakpoints.outputPowerSlow[i];
        breakpoints.correctionDb[i] =
            inputPowerSlow > powerFloor && outputPowerSlow > powerFloor
                ? 10.0 * std::log10 (inputPowerSlow / outputPowerSlow)
                      - makeup::columnAtLevel (breakpointColumns.column[i], level)
                : 0.0;
    }

    breakpoints.correctionDb[BreakpointBank::lanes - 1] = breakpoints.correctionDb[numBreakpoints - 1];

    updateOutputGain();
}

void CompressorEngine::updateOutputGain()
{
    makeupCorrectionKnob = std::numeric_limits<double>::quiet_NaN();
    updateOutputGainForLevel();
}

} // namespace vesk
