#pragma once

// clang-format off
// The values of the circuit, each written once: the knob law, the live
// circuit model, the calibrator's simulations and the make-up all read them
// from here. Only constants, no functions: the calibrator's wide builds
// include this with other instruction-set flags.

namespace vesk::circuit
{
// Side-chain amplifier and its knob-driven resistors
inline constexpr double sideChainInputOhm = 10000.0;     // input resistor of the side-chain amplifier
inline constexpr double r1StartOhm = 56000.0;            // feedback resistor at knob 0
inline constexpr double r1SplitOhm = 2200000.0;          // feedback resistor at the split of the travel
inline constexpr double r1TaperOhm = 10000000.0;         // feedback resistor 50 steps past the split
inline constexpr double attackStartOhm = 1000.0;         // attack resistor at knob 0
inline constexpr double attackSplitOhm = 220.0;          // attack resistor from the split on
inline constexpr double releaseStartOhm = 27000.0;       // release resistor up to the split
inline constexpr double releaseTaperOhm = 15000.0;       // release resistor 50 steps past the split

// Side-chain network
inline constexpr double couplingConductance = 1.0 / 6800.0;   // resistor between C1 and C2, as a conductance
inline constexpr double c1Farad = 2.2e-6;                // attack capacitor
inline constexpr double c2Farad = 4.7e-5;                // slow memory capacitor

// Detector, knee and drive
inline constexpr double detectorGain = 10.0;             // detector volts per unit of shaper output
inline constexpr double driveCeilingVolts = 24.0;        // the side-chain amplifier's rail
inline constexpr double thresholdExponent = 0.416;       // threshold = side-chain gain ^ this
inline constexpr double kneeFactor = 0.329;              // knee half-width, of its threshold
inline constexpr double peakThresholdFactor = 2.51188643150958;   // 10^0.4: the peak stage starts 8 dB above the threshold
inline constexpr double peakStageSlope = 10001.0;        // peak stage's gain above its knee
inline constexpr double peakAttackSeconds = 0.00025;     // peak stage charge time
inline constexpr double peakReleaseSeconds = 0.25;       // peak stage fall time

// Gain element and output shaper
inline constexpr double gainElementRestExponent = 0.2;   // the element passes 10^0.2 (+4 dB) at rest
inline constexpr double shaperSquareTerm = 0.02;         // the shaper's square term, per (gain at rest)^2

// Gain element law: (v / gainLawVolts) ^ gainLawExponent
inline constexpr double gainLawVolts = 0.958;
inline constexpr double gainLawExponent = 1.062;

// Levels
inline constexpr double workingLevelDb = -24.0;          // part level the drive brings the input to
inline constexpr double maxDriveDb = 12.0;               // drive range either way
inline constexpr double flushLevel = 1.0e-30;            // recursive states below this become 0
} // namespace vesk::circuit
// clang-format on
