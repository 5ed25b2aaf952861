#pragma once

// A glide step of the knob, as the per-sample loop takes it on every sample
// of a glide: the live side chain shifted for the new knob value and the
// circuit values taken from the glide's run. Inline, so that the loop runs
// them without calls into another file.

#include "engine/CircuitConstants.h"
#include "engine/CompressorEngine.h"
#include "engine/PartTrackerKernel.h"

namespace vesk
{
namespace glidestep
{
    // Live states never go negative; a shift that lands on NaN becomes 0.
    inline double shiftedState (double state, double delta) noexcept
    {
        const auto shifted = state + delta;
        return shifted > 0.0 ? shifted : 0.0;
    }
} // namespace glidestep

inline void CompressorEngine::shiftSidechain (double oldKnob, double newKnob) noexcept
{
    // The live side chain moves by as much as the simulated ones differ
    // between the two knob positions, so a knob move does not leave it charged
    // for the old setting.
    const auto from = segmentAt (oldKnob);
    const auto to = segmentAt (newKnob);

    const auto at = [] (const double* state, KnobSegment s) {
        return state[s.index] + s.fraction * (state[s.index + 1] - state[s.index]);
    };

    const auto delta = [&] (const double* state) { return at (state, to) - at (state, from); };

    sideChainV1 = glidestep::shiftedState (sideChainV1, delta (breakpoints.simV1));
    sideChainV2 = glidestep::shiftedState (sideChainV2, delta (breakpoints.simV2));
    peakStage = glidestep::shiftedState (peakStage, delta (breakpoints.simPeak));
}

inline void CompressorEngine::takeGlideStep() noexcept
{
    const auto& r = glideRun;
    const auto j = glideNext++;
    auto& d = subStep;

    const auto diode = [j] (const double (&f)[6][GlideRun::length]) {
        return NetworkStep::Diode { f[0][j], f[1][j], f[2][j], f[3][j], f[4][j], f[5][j] };
    };
    const auto knee = [j] (const double (&f)[5][GlideRun::length]) {
        return Knee { f[0][j], f[1][j], f[2][j], f[3][j], f[4][j] };
    };

    // The idle step sees neither the attack nor anything but the release
    // resistor and the period, which stays within a block: below the split
    // of the travel it keeps the step it has (the one refreshSubStep or an
    // earlier entry formed for the same resistor, to the same bits).
    if (r.releaseResistance[j] != releaseResistance)
        d.network.idle = diode (r.idle);

    // What followKnob (knob) sets ...
    sideChainGain = r.sideChainGain[j];
    threshold = r.threshold[j];
    attackConductance = r.attackConductance[j];
    releaseResistance = r.releaseResistance[j];
    circuitGain = r.circuitGain[j];
    moveDrive (driveForLevel (smoothedLevelDb));
    peakSlope = circuit::peakStageSlope;
    settingsChanged = true;
    peakThreshold = r.peakThreshold[j];

    // ... and what refreshSubStep derives from it.
    d.network.charging = diode (r.charging);
    d.knee = knee (r.knee);
    d.peakKnee = knee (r.peakKnee);

    // The values the derived ones came from matter only to the next
    // refreshSubStep, at the start of the next block; a run ends within its
    // block, so its last step leaves them as every step would.
    if (glideNext == glideSteps)
    {
        d.attackConductance = attackConductance;
        d.releaseResistance = releaseResistance;
        d.period = r.period[j];
        d.threshold = threshold;
        d.sideChainGain = sideChainGain;
        d.peakThreshold = peakThreshold;
        d.peakSlope = peakSlope;
    }
}

} // namespace vesk
