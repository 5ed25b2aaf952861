#pragma once

namespace vesk
{
/** The circuit values of one knob setting at one part level. */
struct CircuitSettings
{
    double r1 = 0.0;                 // side-chain amplifier feedback resistance, ohm
    double attackResistance = 0.0;   // side-chain charge resistance, ohm
    double releaseResistance = 0.0;  // side-chain discharge resistance, ohm
    double circuitGainDb = 0.0;      // gain in front of the circuit
    double driveDb = 0.0;            // brings the part to the working level
    double makeupDb = 0.0;           // output gain of the setting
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

/** The circuit values of a knob setting at a part level. */
CircuitSettings circuitForKnob (double knob, double levelDb);

} // namespace vesk
