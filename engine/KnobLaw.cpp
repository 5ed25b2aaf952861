// The knob law: knob value and part level to circuit values, the eleven
// breakpoint settings that the calibrator simulates, and the side-chain shift
// that keeps the live circuit in step with those simulations while the knob
// moves.
#include "engine/CircuitConstants.h"
#include "engine/CompressorEngine.h"
#include "engine/Decibels.h"
#include "engine/KnobGlideStep.h"
#include "engine/KnobLawKernel.h"
#include "engine/PartTrackerKernel.h"
#include "engine/SideChainNetwork.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vesk
{
namespace
{
    using namespace circuit;

    using knoblaw::knobTravel;
    using knoblaw::perTravelSplit;
    using knoblaw::travelSplit;

    constexpr double r1LowerBase = r1SplitOhm / r1StartOhm;
    constexpr double r1UpperBase = r1TaperOhm / r1SplitOhm;
    constexpr double attackBase = attackSplitOhm / attackStartOhm;
    constexpr double releaseBase = releaseTaperOhm / releaseStartOhm;

    // The logarithms of the travel bases, so that a power of one along the
    // travel is a single exponential.
    const double logR1LowerBase = std::log (r1LowerBase);
    const double logR1UpperBase = std::log (r1UpperBase);
    const double logAttackBase = std::log (attackBase);
    const double logReleaseBase = std::log (releaseBase);

    double alongTravel (double logBase, double fraction) { return fastmath::fastExp (fraction * logBase); }

    // The attack resistor rests at its end above the split of the travel, the
    // release resistor at its start below it.
    const double attackEndOhm = attackStartOhm * alongTravel (logAttackBase, 1.0);
    const double releaseRestOhm = releaseStartOhm * alongTravel (logReleaseBase, 0.0);

    // d along the first 50 steps of the travel, in units of 50 steps (0..1,
    // 1 above the split), and beyond the split in the same units (0 below
    // it, up to 2 at the end of the 150-step travel).
    double lowerFraction (double d) { return std::min (d, travelSplit) * perTravelSplit; }
    double upperFraction (double d) { return std::max (d - travelSplit, 0.0) * perTravelSplit; }

    double r1For (double d)
    {
        return d <= travelSplit ? r1StartOhm * alongTravel (logR1LowerBase, lowerFraction (d))
                                : r1SplitOhm * alongTravel (logR1UpperBase, upperFraction (d));
    }

    [[gnu::always_inline]] inline double attackResistanceFor (double d) { return attackStartOhm * alongTravel (logAttackBase, lowerFraction (d)); }
    [[gnu::always_inline]] inline double releaseResistanceFor (double d) { return releaseStartOhm * alongTravel (logReleaseBase, upperFraction (d)); }

    // The side chain's values that follow from the feedback resistor. The
    // logarithm of the gain serves both the threshold and the circuit gain.
    struct SideChain
    {
        double gain, logGain, threshold;
    };

    [[gnu::always_inline]] inline SideChain sideChainFor (double r1)
    {
        const auto gain = r1 * knoblaw::perSideChainInputOhm + 1.0;
        const auto logGain = fastmath::fastLog (gain);
        return { gain, logGain, fastmath::fastExp (thresholdExponent * logGain) };
    }

    // The circuit gain follows the threshold (20 log10 of it, from the
    // logarithm of the side-chain gain), plus a trim that rises with the knob
    // above about 18.
    double circuitGainDbFor (double logGain, double d)
    {
        return (dbPerNeper * thresholdExponent) * logGain + std::max (0.12 * d - 7.0, -3.75);
    }

    // The circuit values that applyCircuit and the knob's glide both set.
    void setLiveCircuit (CompressorEngine& e, const SideChain& sideChain, double attackResistance,
                         double releaseResistance, double circuitGainDb, double driveDb)
    {
        e.sideChainGain = sideChain.gain;
        e.threshold = sideChain.threshold;
        e.attackConductance = 1.0 / attackResistance;
        e.releaseResistance = releaseResistance;
        e.circuitGain = dbToGain (circuitGainDb);
        e.setDrive (driveDb);

        e.peakSlope = peakStageSlope;
        e.settingsChanged = true;
        e.peakThreshold = peakThresholdFactor * sideChain.threshold;
    }

    // The trapezoidal step of the side-chain network for a fixed period, as
    // the two-by-two map from (V1, V2, drive) to the new (V1, V2). Solved with
    // quotients rather than the live step's products with 1 / det: the two
    // round differently, and the calibrator's simulations, and so the
    // make-up, are made with these.
    struct NetworkStep
    {
        double v1v1, v1v2, v2v1, v2v2, v1u, v2u;
    };

    NetworkStep networkStep (double attackConductance, double releaseConductance, double period)
    {
        const auto [a, b, c, det, driveIntoC1] = network::termsFor (attackConductance, releaseConductance, period);

        return { ((1.0 - a) * (1.0 + c) + b * c) / det,
                 2.0 * b / det,
                 2.0 * c / det,
                 ((1.0 + a) * (1.0 - c) + b * c) / det,
                 (1.0 + c) * driveIntoC1 / det,
                 c * driveIntoC1 / det };
    }
}

KnobSegment knobSegment (double knob) noexcept
{
    const auto k = clampKnob (knob);
    constexpr int lastSegment = numBreakpoints - 2;

    // The breakpoints are 10 apart: a guess from the division, then the
    // comparisons that define the segment (the last breakpoint below k)
    // settle the edges, where a knob on a breakpoint belongs to the segment
    // below it.
    auto j = std::min ((int) (k / 10.0), lastSegment);

    if (j > 0 && ! (knobBreakpoints[j] < k))
        --j;

    if (j < lastSegment && knobBreakpoints[j + 1] < k)
        ++j;

    return { j, (k - knobBreakpoints[j]) / (knobBreakpoints[j + 1] - knobBreakpoints[j]) };
}

CircuitSettings circuitForKnob (double knob, double levelDb)
{
    const auto k = clampKnob (knob);
    const auto d = knobTravel * k;

    CircuitSettings s;
    s.r1 = r1For (d);
    s.attackResistance = attackResistanceFor (d);
    s.releaseResistance = releaseResistanceFor (d);
    s.circuitGainDb = circuitGainDbFor (sideChainFor (s.r1).logGain, d);

    s.driveDb = driveForLevel (levelDb);
    s.makeupDb = loudnessTableLookup (k, levelDb) - s.driveDb;
    return s;
}

void CompressorEngine::applyCircuit (const CircuitSettings& settings)
{
    setLiveCircuit (*this, sideChainFor (settings.r1), settings.attackResistance, settings.releaseResistance,
                    settings.circuitGainDb, settings.driveDb);

    // Without the calibrator's correction; updateOutputGain replaces it within
    // the same input sample.
    outputGainDb = settings.makeupDb;
    outputGain = dbToGain (outputGainDb);
}

const KnobLawConstants& knobLawConstants() noexcept
{
    // Formed here rather than read from the file's own constants, which a
    // caller in another file's static initialisation could find unset.
    static const KnobLawConstants constants { std::log (r1LowerBase),
                                              std::log (r1UpperBase),
                                              std::log (attackBase),
                                              std::log (releaseBase),
                                              attackStartOhm * fastmath::fastExp (std::log (attackBase)),
                                              releaseStartOhm * fastmath::fastExp (0.0) };
    return constants;
}

void CompressorEngine::followKnob (double knobValue)
{
    // applyCircuit (circuitForKnob (knobValue, smoothedLevelDb)) with less
    // work per glide sample: the side-chain gain's logarithm is taken once,
    // the resistor that rests on this side of the split keeps its value, and
    // the make-up is left to updateOutputGain, which runs later in the same
    // input sample and sets it from the same table value (so the output gain
    // ends up exactly as it would).
    const auto law = knoblaw::lawForKnob<ScalarLanes> (knobValue, knobLawConstants());

    setLiveCircuit (*this, { law.sideChainGain, law.logGain, law.threshold }, law.attackResistance,
                    law.releaseResistance, law.circuitGainDb, driveForLevel (smoothedLevelDb));
}

void CompressorEngine::formGlide (int maxSteps) noexcept
{
    // The glide's coming knob values, as the per-sample steps reach them.
    auto k = knob;
    auto remaining = glideRemaining;
    glideSteps = 0;

    for (int j = 0; j < GlideRun::length; ++j)
    {
        if (glideSteps < maxSteps && remaining > 0)
        {
            --remaining;
            k = remaining == 0 ? knobTarget : k + knobStep;
            ++glideSteps;
        }

        glideRun.knob[j] = k;
        glideRun.period[j] = subPeriod;
    }

    glideNext = 0;

    if (useWideSimulation && useWidestSimulation)
        formGlideRunWidest (glideRun, feedbackLevelVolts());
    else if (useWideSimulation)
        formGlideRunWide (glideRun, feedbackLevelVolts());
    else
        formGlideRun (glideRun, feedbackLevelVolts());
}

void CompressorEngine::prepareBreakpoints()
{
    for (int i = 0; i < numBreakpoints; ++i)
    {
        const auto s = circuitForKnob (knobBreakpoints[i], workingLevelDb);
        auto point = breakpoints.record (i);

        const auto sideChain = sideChainFor (s.r1);
        point.sideChainGain = sideChain.gain;
        point.threshold = sideChain.threshold;
        point.peakThreshold = peakThresholdFactor * point.threshold;
        point.kneeWidth = kneeFactor * point.threshold;
        point.peakKneeWidth = kneeFactor * point.peakThreshold;
        point.kneeScale = 0.25 / point.kneeWidth;
        point.peakKneeScale = 0.25 / point.peakKneeWidth;

        point.circuitGain = dbToGain (s.circuitGainDb);
        point.inputGain = point.circuitGain * driveGain;
        point.outputScale = (1.0 + gainElementRest) * point.inputGain;

        // The calibrator runs at the base rate, so its network steps by a
        // whole input sample.
        const auto releaseConductance = 1.0 / s.releaseResistance;
        const auto charge = networkStep (1.0 / s.attackResistance, releaseConductance, basePeriod);
        const auto idle = networkStep (0.0, releaseConductance, basePeriod);

        point.chargeV1V1 = charge.v1v1;
        point.chargeV1V2 = charge.v1v2;
        point.chargeV2V1 = charge.v2v1;
        point.chargeV2V2 = charge.v2v2;
        point.chargeV1U = charge.v1u;
        point.chargeV2U = charge.v2u;
        point.idleV1V1 = idle.v1v1;
        point.idleV1V2 = idle.v1v2;
        point.idleV2V1 = idle.v2v1;
        point.idleV2V2 = idle.v2v2;

        breakpoints.setRecord (i, point);
    }
}

void CompressorEngine::shiftSidechainForKnob (double oldKnob, double newKnob)
{
    shiftSidechain (oldKnob, newKnob);
}

//==============================================================================
BreakpointBank::BreakpointBank() noexcept
{
    for (int i = 0; i < numBreakpoints; ++i)
        setRecord (i, {});
}

namespace
{
    // Each field of a breakpoint record beside its array in the bank.
    struct BankField
    {
        double BreakpointState::*value;
        double (BreakpointBank::*lane)[BreakpointBank::lanes];
    };

    constexpr BankField bankFields[] {
        { &BreakpointState::sideChainGain, &BreakpointBank::sideChainGain },
        { &BreakpointState::threshold, &BreakpointBank::threshold },
        { &BreakpointState::peakThreshold, &BreakpointBank::peakThreshold },
        { &BreakpointState::inputGain, &BreakpointBank::inputGain },
        { &BreakpointState::outputScale, &BreakpointBank::outputScale },
        { &BreakpointState::circuitGain, &BreakpointBank::circuitGain },
        { &BreakpointState::kneeWidth, &BreakpointBank::kneeWidth },
        { &BreakpointState::peakKneeWidth, &BreakpointBank::peakKneeWidth },
        { &BreakpointState::kneeScale, &BreakpointBank::kneeScale },
        { &BreakpointState::peakKneeScale, &BreakpointBank::peakKneeScale },
        { &BreakpointState::chargeV1V1, &BreakpointBank::chargeV1V1 },
        { &BreakpointState::idleV1V1, &BreakpointBank::idleV1V1 },
        { &BreakpointState::chargeV1V2, &BreakpointBank::chargeV1V2 },
        { &BreakpointState::idleV1V2, &BreakpointBank::idleV1V2 },
        { &BreakpointState::chargeV2V1, &BreakpointBank::chargeV2V1 },
        { &BreakpointState::idleV2V1, &BreakpointBank::idleV2V1 },
        { &BreakpointState::chargeV2V2, &BreakpointBank::chargeV2V2 },
        { &BreakpointState::idleV2V2, &BreakpointBank::idleV2V2 },
        { &BreakpointState::chargeV1U, &BreakpointBank::chargeV1U },
        { &BreakpointState::chargeV2U, &BreakpointBank::chargeV2U },
        { &BreakpointState::simV1, &BreakpointBank::simV1 },
        { &BreakpointState::simV2, &BreakpointBank::simV2 },
        { &BreakpointState::simPeak, &BreakpointBank::simPeak },
        { &BreakpointState::simOutput, &BreakpointBank::simOutput },
        { &BreakpointState::outputPower, &BreakpointBank::outputPower },
        { &BreakpointState::outputPowerSlow, &BreakpointBank::outputPowerSlow },
        { &BreakpointState::correctionDb, &BreakpointBank::correctionDb },
    };

    static_assert (std::size (bankFields) * sizeof (double) == sizeof (BreakpointState),
                   "every field of a breakpoint record has its array in the bank");
}

BreakpointState BreakpointBank::record (int i) const noexcept
{
    BreakpointState s;

    for (const auto& field : bankFields)
        s.*field.value = (this->*field.lane)[i];

    return s;
}

void BreakpointBank::setRecord (int index, const BreakpointState& s) noexcept
{
    const auto last = index == numBreakpoints - 1 ? lanes - 1 : index;

    for (const auto& field : bankFields)
        for (int i = index; i <= last; ++i)
            (this->*field.lane)[i] = s.*field.value;
}

} // namespace vesk
