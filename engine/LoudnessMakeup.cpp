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
    constexpr double slowAverageRatio = 0.3125; // second average, of calibrationTau
    constexpr double firstTauSeconds = 0.4;
    constexpr double lastTauSeconds = 8.0;

    // K-weighting: a +4 dB high shelf around 1.7 kHz and a 38 Hz high-pass,
    // both bilinear with pre-warping, so they hold at every sample rate.
    constexpr double shelfWarp = 5284.078578647628;           // pi x 1681.974450955533 Hz
    constexpr double shelfGainExponent = 0.19999219269866736; // 3.999843853973347 dB / 20
    constexpr double shelfBandExponent = 0.4996667741545416;
    constexpr double shelfQ = 0.7071752369554196;
    constexpr double highPassWarp = 119.8061151453059; // pi x 38.13547087602444 Hz
    constexpr double highPassQ = 0.5003270373238773;
    constexpr double halfPi = 1.5707963267948966;

    // Transposed direct form II; c = b0, b1, b2, a1, a2.
    double runBiquad (const double (&c)[5], double& s1, double& s2, double x) noexcept
    {
        const auto y = c[0] * x + s1;
        s1 = flushed (c[1] * x - c[3] * y + s2);
        s2 = flushed (c[2] * x - c[4] * y);
        return y;
    }

#if VESK_HALFBAND_PAIRS
    // runBiquad on both channels at once, one to each lane of an SSE2
    // register: the same operations lane for lane, so the same bits.
    __m128d runBiquadPair (const double (&c)[5], double (&s1)[2], double (&s2)[2], __m128d x) noexcept
    {
        const auto b = [&c] (int i) { return _mm_set1_pd (c[i]); };
        const auto y = _mm_add_pd (_mm_mul_pd (b (0), x), _mm_loadu_pd (s1));
        _mm_storeu_pd (s1, flushedPair (_mm_add_pd (_mm_sub_pd (_mm_mul_pd (b (1), x), _mm_mul_pd (b (3), y)), _mm_loadu_pd (s2))));
        _mm_storeu_pd (s2, flushedPair (_mm_sub_pd (_mm_mul_pd (b (2), x), _mm_mul_pd (b (4), y))));
        return y;
    }
#endif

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

void CompressorEngine::calibrate (const double (&x)[2], int numInputChannels, double peak) noexcept
{
    double powerSum = 0.0;
    auto channelsOneByOne = numInputChannels;

#if VESK_HALFBAND_PAIRS
    if (numInputChannels == 2)
    {
        const auto shelved = runBiquadPair (shelfCoeffs, kState[0], kState[1], _mm_loadu_pd (x));
        const auto weighted = runBiquadPair (highPassCoeffs, kState[2], kState[3], shelved);
        const auto squares = _mm_mul_pd (weighted, weighted);

        // The sum in channel order, as below.
        powerSum = (powerSum + _mm_cvtsd_f64 (squares)) + _mm_cvtsd_f64 (_mm_unpackhi_pd (squares, squares));
        channelsOneByOne = 0;
    }
#endif

    for (int c = 0; c < channelsOneByOne; ++c)
    {
        const auto shelved = runBiquad (shelfCoeffs, kState[0][c], kState[1][c], x[c]);
        const auto weighted = runBiquad (highPassCoeffs, kState[2][c], kState[3][c], shelved);
        powerSum += weighted * weighted;
    }

    if (! std::isfinite (peak))
        peak = 0.0;

    fastInputPower = flushed (fastInputPower + (powerSum * perChannel (numInputChannels) - fastInputPower) * fastPowerCoeff);
    const auto gateOpen = fastInputPower > gateLevel;

    // The averages start short so that a new session settles quickly, and
    // lengthen to eight seconds as gated audio accumulates.
    const auto tau = calibrationTau;
    const auto powerWeight = tau < lastTauSeconds ? basePeriod / tau : powerCoeffAtCap;
    const auto slowPowerWeight = tau < lastTauSeconds ? basePeriod / (slowAverageRatio * tau) : slowCoeffAtCap;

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

    if (useWideSimulation && useWidestSimulation)
        stepSimulationsWidest (breakpoints, step);
    else if (useWideSimulation)
        stepSimulationsWide (breakpoints, step);
    else
        stepSimulations (breakpoints, step);

    if (gateOpen)
    {
        // The input is averaged as the circuit receives it, after the drive,
        // like the simulated outputs. When a new section brings a new drive,
        // the circuit works at the same level as before, and what the
        // averages hold of the old section stays valid for the new one.
        const auto drivenPower = powerSum * (driveGain * driveGain);
        inputPower += (drivenPower - inputPower) * powerWeight;
        inputPowerSlow += (inputPower - inputPowerSlow) * slowPowerWeight;

        if (calibrationTau < lastTauSeconds)
            calibrationTau = std::min (calibrationTau + 0.5 * basePeriod, lastTauSeconds);
    }

    if (windowVerdict != WindowVerdict::open)
    {
        transferCalibratorCheckpoint (windowVerdict == WindowVerdict::kept);
        windowVerdict = WindowVerdict::open;
    }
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
