#pragma once

#include "engine/CircuitConstants.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
/** The circuit values of one knob setting at one part level. */
struct CircuitSettings
{
    double r1 = 0.0;                // side-chain amplifier feedback resistance, ohm
    double attackResistance = 0.0;  // side-chain charge resistance, ohm
    double releaseResistance = 0.0; // side-chain discharge resistance, ohm
    double circuitGainDb = 0.0;     // gain in front of the circuit
    double driveDb = 0.0;           // brings the part to the working level
    double makeupDb = 0.0;          // output gain of the setting
};

/** Knob values at which the calibrator runs its simulations. */
inline constexpr int numBreakpoints = 11;
inline constexpr double knobBreakpoints[numBreakpoints] { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 };

/** Precomputed circuit values and calibrator state of one knob breakpoint. */
struct BreakpointState
{
    // circuit values of the breakpoint
    double sideChainGain = 1.0;
    double threshold = 1.0;
    double peakThreshold = 1.0;
    double inputGain = 1.0;
    double outputScale = 1.0;
    double circuitGain = 1.0;
    double kneeWidth = 1.0;
    double peakKneeWidth = 1.0;
    double kneeScale = 0.25;     // 1 / (4 kneeWidth)
    double peakKneeScale = 0.25; // 1 / (4 peakKneeWidth)

    // side-chain step coefficients, charging and idle
    double chargeV1V1 = 0.0;
    double idleV1V1 = 0.0;
    double chargeV1V2 = 0.0;
    double idleV1V2 = 0.0;
    double chargeV2V1 = 0.0;
    double idleV2V1 = 0.0;
    double chargeV2V2 = 0.0;
    double idleV2V2 = 0.0;
    double chargeV1U = 0.0;
    double chargeV2U = 0.0;

    // the calibrator's simulation of this setting
    double simV1 = 0.0;
    double simV2 = 0.0;
    double simPeak = 0.0;
    double simOutput = 0.0;
    double outputPower = 0.0;
    double outputPowerSlow = 0.0;
    double correctionDb = 0.0;
};

/** The eleven breakpoint records, stored field by field so that the
    calibrator can step all of them at once with wide instructions. The arrays
    are padded to whole vectors; the padding lane repeats the last breakpoint
    so that it stays as well-behaved as a real one and is never read. */
struct BreakpointBank
{
    static constexpr int lanes = 12;

    BreakpointBank() noexcept;

    /** One breakpoint's record, as a copy. */
    BreakpointState record (int index) const noexcept;

    /** Replaces one breakpoint's record; writing the last breakpoint also
        writes the padding lane. */
    void setRecord (int index, const BreakpointState& state) noexcept;

    alignas (64) double sideChainGain[lanes];
    alignas (64) double threshold[lanes];
    alignas (64) double peakThreshold[lanes];
    alignas (64) double inputGain[lanes];
    alignas (64) double outputScale[lanes];
    alignas (64) double circuitGain[lanes];
    alignas (64) double kneeWidth[lanes];
    alignas (64) double peakKneeWidth[lanes];
    alignas (64) double kneeScale[lanes];
    alignas (64) double peakKneeScale[lanes];
    alignas (64) double chargeV1V1[lanes];
    alignas (64) double idleV1V1[lanes];
    alignas (64) double chargeV1V2[lanes];
    alignas (64) double idleV1V2[lanes];
    alignas (64) double chargeV2V1[lanes];
    alignas (64) double idleV2V1[lanes];
    alignas (64) double chargeV2V2[lanes];
    alignas (64) double idleV2V2[lanes];
    alignas (64) double chargeV1U[lanes];
    alignas (64) double chargeV2U[lanes];
    alignas (64) double simV1[lanes];
    alignas (64) double simV2[lanes];
    alignas (64) double simPeak[lanes];
    alignas (64) double simOutput[lanes];
    alignas (64) double outputPower[lanes];
    alignas (64) double outputPowerSlow[lanes];
    alignas (64) double correctionDb[lanes];

    // What one stage of the simulations' step hands the next within a
    // sample: the control voltages, then the element values. Not part of a
    // record; nothing reads them between samples.
    alignas (64) double simControl[lanes] {};
    alignas (64) double simElement[lanes] {};
};

/** The circuit values of a knob setting at a part level. */
CircuitSettings circuitForKnob (double knob, double levelDb);

/** The part tracker's average never covers more than this. */
inline constexpr double maxPartSeconds = 10.0;

/** The range of part levels the engine learns or takes from a stored state,
    in dB of mean square: far below anything worth compressing, and louder
    than any music a host delivers. */
inline constexpr double minPartLevelDb = -80.0;
inline constexpr double maxPartLevelDb = 6.0;

/** Host samples are taken at most this large (60 dB above full scale). No
    music comes near it; a fault in the host's audio that does would push the
    filters and the circuit to values that take seconds to decay, or overflow
    the output. */
inline constexpr double inputRail = 1000.0;

/** A host sample as the engine takes it: railed, and silence when it is not
    a number or infinite. */
inline double hostSample (float sample) noexcept
{
    return std::isfinite (sample) ? std::clamp ((double) sample, -inputRail, inputRail) : 0.0;
}

/** The drive that brings a part at levelDb to the working level of -24 dB,
    within 12 dB either way. */
inline double driveForLevel (double levelDb)
{
    return std::clamp (circuit::workingLevelDb - levelDb, -circuit::maxDriveDb, circuit::maxDriveDb);
}

/** Make-up in dB from the loudness table, interpolated bilinearly in knob and
    part level. */
double loudnessTableLookup (double knob, double levelDb);

/** The loudness table's column at one knob value: each part-level row
    interpolated along the knob, as loudnessTableLookup forms it. */
struct LoudnessColumn
{
    static constexpr int rows = 6;
    double rowDb[rows] {};

    static LoudnessColumn at (double knob) noexcept;

    /** The column interpolated along the part level: with the column of a
        knob, exactly loudnessTableLookup of that knob and this level. */
    double atLevel (double levelDb) const noexcept;
};

/** Segment of the knob breakpoints that a knob value falls in, and the
    position within it (0..1). 10 lies in segment 0 at 1, 100 in segment 9 at 1. */
struct KnobSegment
{
    int index = 0;
    double fraction = 0.0;
};

KnobSegment knobSegment (double knob) noexcept;

/** The knob clamped to 0..100; a knob that is not a number counts as 0 so that
    no table index is ever formed from it. */
inline double clampKnob (double knob) noexcept
{
    return knob > 0.0 ? std::min (knob, 100.0) : 0.0;
}

} // namespace vesk
