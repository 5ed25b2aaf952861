// The circuit model, run once per sub-sample: the gain computer with its soft
// knee, the two-capacitor side chain with the diode-gated attack, the fast
// peak stage, the gain element and the output shaper.
#include "engine/CompressorEngine.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
    constexpr double detectorGain = 10.0;          // detector volts per unit of shaper output
    constexpr double kneeFactor = 0.329;           // knee half-width, of its threshold
    constexpr double driveCeilingVolts = 24.0;     // the side-chain amplifier's rail
    constexpr double couplingConductance = 1.0 / 6800.0;
    constexpr double c1Farad = 2.2e-6;
    constexpr double c2Farad = 4.7e-5;
    constexpr double gainLawVolts = 0.958;
    constexpr double gainLawExponent = 1.062;
    const double logGainLawVolts = std::log (gainLawVolts);
    constexpr double peakAttackSeconds = 0.00025;
    constexpr double peakReleaseSeconds = 0.25;

    // Quadratic over threshold +- halfWidth, meeting zero below and the
    // straight line above with matching slope.
    double softKnee (double excess, double halfWidth)
    {
        if (excess <= -halfWidth)
            return 0.0;

        if (excess >= halfWidth)
            return excess;

        return (excess + halfWidth) * (excess + halfWidth) / (4.0 * halfWidth);
    }
}

void CompressorEngine::prepareCircuitConstants()
{
    gainElementRest = std::pow (10.0, 0.2) - 1.0;
    shaperK = 0.02 * (1.0 + gainElementRest) * (1.0 + gainElementRest);
    peakAttackCoeff = -std::expm1 (-subPeriod / peakAttackSeconds);
    peakReleaseFactor = std::exp (-subPeriod / peakReleaseSeconds);
}

double CompressorEngine::computeGainElement (double detector)
{
    const auto v = detector * detectorGain;

    const auto drive = std::min (driveCeilingVolts, softKnee (v - threshold, kneeFactor * threshold) * sideChainGain);
    stepSidechain (drive, sideChainV1, sideChainV2, attackConductance, subPeriod);

    // The peak stage catches what the slow side chain lets through; it falls
    // back toward zero, not toward its target.
    const auto peakTarget = std::min (driveCeilingVolts,
                                      softKnee (v - peakThreshold, kneeFactor * peakThreshold) * peakSlope);

    if (peakTarget > peakStage)
        peakStage += (peakTarget - peakStage) * peakAttackCoeff;
    else
        peakStage = flushed (peakStage * peakReleaseFactor);

    const auto control = sideChainV1 + peakStage;

    // A NaN control voltage fails the test too and leaves the element at rest.
    // The power is taken through exp and log, which agree with pow to a few
    // units in the last place and cost much less on this feedback path.
    if (control > 0.0)
        return gainElementRest * (1.0 + std::exp (gainLawExponent * (std::log (control) - logGainLawVolts)));

    return gainElementRest;
}

void CompressorEngine::stepSidechain (double drive, double& c1Voltage, double& c2Voltage,
                                      double attackConductanceSiemens, double period) const noexcept
{
    const auto v1 = c1Voltage;
    const auto v2 = c2Voltage;

    const auto h = 0.5 * period;
    const auto b = h * couplingConductance / c1Farad;
    const auto c = h * couplingConductance / c2Farad;

    // The step is solved for both states of the diode before looking at the
    // drive, which keeps the divisions off the sub-step's feedback path.
    struct Solution
    {
        double a, det, driveTerm;
    };

    const auto solve = [&] (double ga)
    {
        const auto g = ga + 1.0 / releaseResistance + couplingConductance;
        const auto a = h * g / c1Farad;
        return Solution { a, (1.0 + a) * (1.0 + c) - b * c, period * ga / c1Farad };
    };

    const auto charging = solve (attackConductanceSiemens);
    const auto idle = solve (0.0);

    // The diode conducts for the whole step when the drive is above C1.
    const auto& s = drive > v1 ? charging : idle;

    const auto p = (1.0 - s.a) * v1 + b * v2 + s.driveTerm * drive;
    const auto q = c * v1 + (1.0 - c) * v2;

    c1Voltage = flushed ((p * (1.0 + c) + q * b) / s.det);
    c2Voltage = flushed ((q * (1.0 + s.a) + p * c) / s.det);
}

double CompressorEngine::shapeOutput (double x, double f) const noexcept
{
    // The element passes x = (1 + f) X - k X^2; solved for X, the negative
    // half-wave is squeezed more than the positive one.
    const auto k = shaperK;
    const auto onePlusF = 1.0 + f;
    const auto offset = f * f / (4.0 * k);
    const auto linearFrom = f / (2.0 * k) + offset;

    const auto element = x > linearFrom ? x - offset
                                        : 2.0 * x / (std::sqrt (onePlusF * onePlusF - 4.0 * k * x) + onePlusF);

    return (1.0 + gainElementRest) * element;
}

} // namespace vesk
