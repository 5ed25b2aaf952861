#pragma once

// The calibrator's per-sample step of the eleven simulated circuits, written
// once over a "lanes" type so that the same source runs one record at a time
// (plain doubles) or several at once (wide vectors). Each including file
// compiles its own private copy for its own instruction set, hence the
// internal linkage: nothing here may be shared between those files.
//
// A lanes type L provides: V, Mask, width, load, store, broadcast, the
// arithmetic operators on V, min, max, abs, sqrt, floor, greater, select,
// any (whether a mask holds any lane), and the bit-level
// splitExponent (r = m 2^e with m in (0.707, 1.414], as ExponentSplit.h
// sets out) / timesPowerOfTwo.

#include "engine/CalibratorSimulation.h"
#include "engine/CircuitConstants.h"
#include "engine/ExponentSplit.h"

namespace vesk
{
namespace
{
    namespace kernel
    {
        using circuit::detectorGain;
        using circuit::driveCeilingVolts;
        using circuit::flushLevel;

        constexpr double gainLawScale = 1.0 / circuit::gainLawVolts;

        // 2 / ln 2 times the odd series of atanh: log2 m = L((m - 1) / (m + 1)).
        constexpr double log2Series[5] { 2.8853900817779268, 0.9617966939259756, 0.5770780163555854,
                                         0.4121985831111324, 0.3205988979753252 };

        // Taylor series of 2^f = e^(f ln 2), degree 1 to 8.
        constexpr double exp2Series[8] { 0.6931471805599453, 0.2402265069591007, 0.0555041086648216,
                                         0.0096181291076285, 0.0013333558146428, 0.0001540353039338,
                                         1.5252733804e-05, 1.321548679e-06 };

        // The simulations' gain law, r^1.062 with r = v / 0.958. Not the live
        // circuit's table-driven gainLawPower: series only, so that the wide
        // lanes run it without gathering from tables. The two agree to about
        // 1e-7; the calibrator's results are made with this one.
        template <typename L>
        typename L::V fastPow1062 (typename L::V r) noexcept
        {
            using V = typename L::V;

            // r = m 2^e with m in (0.707, 1.414], where the series converges fast.
            V m, e;
            L::splitExponent (r, m, e);

            const auto s = (m - L::broadcast (1.0)) / (m + L::broadcast (1.0));

            // Both series are evaluated in pairs of terms (Estrin's scheme): the
            // same polynomials as nested form, with about half its chain of
            // dependent steps, which is what the simulations wait on.
            const auto s2 = s * s;
            const auto s4 = s2 * s2;
            const auto series = (L::broadcast (log2Series[0]) + s2 * L::broadcast (log2Series[1]))
                                + s4 * ((L::broadcast (log2Series[2]) + s2 * L::broadcast (log2Series[3])) + s4 * L::broadcast (log2Series[4]));

            auto y = L::broadcast (circuit::gainLawExponent) * (e + s * series);
            y = L::min (L::max (y, L::broadcast (-1000.0)), L::broadcast (1000.0));

            const auto n = L::floor (y);
            const auto f = y - n;
            const auto f2 = f * f;
            const auto f4 = f2 * f2;
            const auto pair = [&] (int i) { return L::broadcast (exp2Series[i]) + f * L::broadcast (exp2Series[i + 1]); };
            const auto p = (pair (0) + f2 * pair (2)) + f4 * (pair (4) + f2 * pair (6));

            return L::timesPowerOfTwo (L::broadcast (1.0) + f * p, n);
        }

        // The knee and the flush are inlined into the step on every build:
        // called, the portable build's six registers of lanes would go
        // through memory both ways. (The gain law above is left to the
        // compiler: inlined as well, the portable step runs slower with the
        // knob automated, its code grown too large.)
        //
        // quarterPerWidth is 1 / (4 halfWidth), kept with the breakpoint.
        //
        // Below the knee, excess <= -halfWidth, the rise is at most zero, and
        // so the curve is zero: one maximum where a comparison and a select
        // would do the same.
        template <typename L>
        [[gnu::always_inline]] inline typename L::V softKnee (typename L::V excess, typename L::V halfWidth, typename L::V quarterPerWidth) noexcept
        {
            const auto rise = L::max (excess + halfWidth, L::broadcast (0.0));
            const auto curve = rise * rise * quarterPerWidth;
            return L::select (L::greater (halfWidth, excess), curve, excess);
        }

        template <typename L>
        [[gnu::always_inline]] inline typename L::V flush (typename L::V x) noexcept
        {
            return L::select (L::greater (L::broadcast (flushLevel), L::abs (x)), L::broadcast (0.0), x);
        }

        // One base-rate step of every simulated circuit, each driven by its own
        // previous output and by the input's peak instead of its waveform, in
        // three stages run in order: the side chains and peak stages up to the
        // control voltage, the gain law to the element value, and the output
        // shaper with the power averages. Between the stages the values go
        // through the bank (simControl, simElement) unrounded, so the three
        // make the same step as one pass would.

        template <typename L>
        void stepSideChains (BreakpointBank& bank, const SimulationStep& step) noexcept
        {
            using V = typename L::V;

            const V attack = L::broadcast (step.peakAttackCoeff);
            const V release = L::broadcast (step.peakReleaseFactor);
            const V peakSlope = L::broadcast (step.peakSlope);
            const V ceiling = L::broadcast (driveCeilingVolts);

            for (int i = 0; i < BreakpointBank::lanes; i += L::width)
            {
                const auto v = L::load (bank.simOutput + i) * L::broadcast (detectorGain);

                // Side chain, charging through the diode only while driven above C1.
                const auto drive = L::min (ceiling, softKnee<L> (v - L::load (bank.threshold + i), L::load (bank.kneeWidth + i),
                                                                 L::load (bank.kneeScale + i))
                                                        * L::load (bank.sideChainGain + i));
                const auto v1 = L::load (bank.simV1 + i);
                const auto v2 = L::load (bank.simV2 + i);
                const auto charging = L::greater (drive, v1);

                const auto chargedV1 = L::load (bank.chargeV1V1 + i) * v1 + L::load (bank.chargeV1V2 + i) * v2
                                       + L::load (bank.chargeV1U + i) * drive;
                const auto chargedV2 = L::load (bank.chargeV2V1 + i) * v1 + L::load (bank.chargeV2V2 + i) * v2
                                       + L::load (bank.chargeV2U + i) * drive;
                const auto idleV1 = L::load (bank.idleV1V1 + i) * v1 + L::load (bank.idleV1V2 + i) * v2;
                const auto idleV2 = L::load (bank.idleV2V1 + i) * v1 + L::load (bank.idleV2V2 + i) * v2;

                const auto newV1 = flush<L> (L::select (charging, chargedV1, idleV1));
                const auto newV2 = flush<L> (L::select (charging, chargedV2, idleV2));
                L::store (bank.simV1 + i, newV1);
                L::store (bank.simV2 + i, newV2);

                // Peak stage.
                const auto target = L::min (ceiling, softKnee<L> (v - L::load (bank.peakThreshold + i), L::load (bank.peakKneeWidth + i),
                                                                  L::load (bank.peakKneeScale + i))
                                                         * peakSlope);
                const auto peakStage = L::load (bank.simPeak + i);
                const auto newPeak = L::select (L::greater (target, peakStage),
                                                peakStage + (target - peakStage) * attack,
                                                flush<L> (peakStage * release));
                L::store (bank.simPeak + i, newPeak);
                L::store (bank.simControl + i, newV1 + newPeak);
            }
        }

        template <typename L>
        void stepGainLaws (BreakpointBank& bank, const SimulationStep& step) noexcept
        {
            using V = typename L::V;

            const V restF = L::broadcast (step.gainElementRest);
            const V zero = L::broadcast (0.0);
            const V one = L::broadcast (1.0);

            for (int i = 0; i < BreakpointBank::lanes; i += L::width)
            {
                // A lane at rest (no control voltage, or not a number) takes
                // the law of zero, 2^-1000, which leaves 1 + law at 1: its
                // element stays exactly at rest.
                const auto control = L::load (bank.simControl + i);
                const auto active = L::greater (control, zero);
                const auto law = fastPow1062<L> (L::select (active, control, zero) * L::broadcast (gainLawScale));
                L::store (bank.simElement + i, restF * (one + law));
            }
        }

        template <typename L>
        void stepOutputs (BreakpointBank& bank, const SimulationStep& step) noexcept
        {
            using V = typename L::V;

            const V peak = L::broadcast (step.peak);
            const V powerSum = L::broadcast (step.powerSum);
            const V powerWeight = L::broadcast (step.powerWeight);
            const V slowPowerWeight = L::broadcast (step.slowPowerWeight);
            const V shaperK = L::broadcast (step.shaperK);
            const V driveGain = L::broadcast (step.driveGain);
            const V restScale = L::broadcast (1.0 + step.gainElementRest);
            const V quarterOverK = L::broadcast (0.25 / step.shaperK);
            const V halfOverK = L::broadcast (0.5 / step.shaperK);
            const V one = L::broadcast (1.0);
            const V two = L::broadcast (2.0);
            const V four = L::broadcast (4.0);

            for (int i = 0; i < BreakpointBank::lanes; i += L::width)
            {
                // The output shaper applied to the peak, as a gain.
                // The records' input gains and output scales as setDrive
                // forms them, from the step's drive, which moves on nearly
                // every sample.
                const auto f = L::load (bank.simElement + i);
                const auto inputGain = L::load (bank.circuitGain + i) * driveGain;
                const auto outputScale = restScale * inputGain;
                const auto b = peak * inputGain;
                const auto offset = f * f * quarterOverK;
                const auto linearFrom = f * halfOverK + offset;
                const auto onePlusF = one + f;
                const auto curvedGain = two * outputScale / (L::sqrt (onePlusF * onePlusF - four * shaperK * b) + onePlusF);
                const auto linear = L::greater (b, linearFrom);
                auto g = curvedGain;

                // Only the loudest peaks reach the straight part: nearly every
                // sample finds every circuit on the curve and leaves out the
                // line's division, whose result it would not use.
                if (L::any (linear))
                    g = L::select (linear, (one - offset / b) * outputScale, curvedGain);

                L::store (bank.simOutput + i, g * peak);

                if (step.gateOpen)
                {
                    const auto power = L::load (bank.outputPower + i);
                    const auto newPower = power + (g * g * powerSum - power) * powerWeight;
                    const auto slow = L::load (bank.outputPowerSlow + i);
                    L::store (bank.outputPower + i, newPower);
                    L::store (bank.outputPowerSlow + i, slow + (newPower - slow) * slowPowerWeight);
                }
            }
        }

        template <typename L>
        void stepStage (BreakpointBank& bank, const SimulationStep& step, SimulationStage stage) noexcept
        {
            switch (stage)
            {
                case SimulationStage::sideChains:
                    return stepSideChains<L> (bank, step);
                case SimulationStage::gainLaws:
                    return stepGainLaws<L> (bank, step);
                case SimulationStage::outputs:
                    return stepOutputs<L> (bank, step);
            }
        }

        template <typename L>
        void stepBank (BreakpointBank& bank, const SimulationStep& step) noexcept
        {
            stepSideChains<L> (bank, step);
            stepGainLaws<L> (bank, step);
            stepOutputs<L> (bank, step);
        }
    } // namespace kernel
} // namespace
} // namespace vesk
