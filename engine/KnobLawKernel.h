#pragma once

// The knob law and what the live sub-steps derive from its circuit values,
// written once over a "lanes" type so that the same source turns one knob
// value into circuit values (plain doubles) or several at once (wide vectors,
// to the same bits: no fused operations, the same order of operations, and
// exponentials and logarithms that follow the inline ones step by step).
// Each including file compiles its own private copy for its own instruction
// set, hence the internal linkage.
//
// A lanes type L provides: V, Mask, width, load, store, broadcast, the
// arithmetic operators on V, min and max as std::min and std::max take them,
// greater, less, lessEqual, select, exp (fastmath::fastExp) and log
// (fastmath::fastLog).

#include "engine/CircuitConstants.h"
#include "engine/Decibels.h"
#include "engine/FastMath.h"
#include "engine/KnobGlide.h"
#include "engine/ScalarLanes.h"

namespace vesk
{
namespace
{
    namespace knoblaw
    {
        using namespace circuit;

        // The knob runs a 150-step travel; the first 50 steps bring the side-chain
        // amplifier's feedback resistor from 56k to 2M2 and the attack resistor
        // from 1k down to 220 ohm, the rest take the feedback on to 45M and the
        // release resistor from 27k down to 8k3.
        constexpr double knobTravel = 1.5;
        constexpr double travelSplit = 50.0;

        // Products with the reciprocals rather than quotients: these run on every
        // sample of a knob glide.
        constexpr double perTravelSplit = 1.0 / travelSplit;
        constexpr double perSideChainInputOhm = 1.0 / sideChainInputOhm;

        /** The knob law's resistors and side-chain values at a knob. */
        template <typename L>
        struct Law
        {
            typename L::V sideChainGain, logGain, threshold, attackResistance, releaseResistance, circuitGainDb;
        };

        template <typename L>
        Law<L> lawForKnob (typename L::V knob, const KnobLawConstants& k) noexcept
        {
            using V = typename L::V;
            const auto b = [] (double x) { return L::broadcast (x); };

            // Below 0 (and for a NaN) the knob rests at 0.
            const V clamped = L::select (L::greater (knob, b (0.0)), L::min (knob, b (100.0)), b (0.0));
            const V d = b (knobTravel) * clamped;

            // d along the first 50 steps of the travel, in units of 50 steps
            // (0..1, 1 above the split), and beyond the split in the same units
            // (0 below it, up to 2 at the end of the 150-step travel).
            const V lower = L::min (d, b (travelSplit)) * b (perTravelSplit);
            const V upper = L::max (d - b (travelSplit), b (0.0)) * b (perTravelSplit);

            // The feedback resistor, a power of one along either part of the
            // travel: a single exponential.
            const auto r1Below = L::lessEqual (d, b (travelSplit));
            const V r1 = L::select (r1Below, b (r1StartOhm), b (r1SplitOhm))
                         * L::exp (L::select (r1Below, lower * b (k.logR1LowerBase), upper * b (k.logR1UpperBase)));

            // The logarithm of the side-chain gain serves both the threshold
            // and the circuit gain.
            Law<L> law;
            law.sideChainGain = r1 * b (perSideChainInputOhm) + b (1.0);
            law.logGain = L::log (law.sideChainGain);
            law.threshold = L::exp (b (thresholdExponent) * law.logGain);

            // The attack resistor rests at its end above the split of the
            // travel, the release resistor at its start below it: one of the two
            // moves, through one exponential.
            const auto below = L::less (d, b (travelSplit));
            const V moving = L::exp (L::select (below, lower * b (k.logAttackBase), upper * b (k.logReleaseBase)));
            law.attackResistance = L::select (below, b (attackStartOhm) * moving, b (k.attackEndOhm));
            law.releaseResistance = L::select (below, b (k.releaseRestOhm), b (releaseStartOhm) * moving);

            // The circuit gain follows the threshold (20 log10 of it, from the
            // logarithm of the side-chain gain), plus a trim that rises with
            // the knob above about 18.
            law.circuitGainDb = b (dbPerNeper * thresholdExponent) * law.logGain + L::max (b (0.12) * d - b (7.0), b (-3.75));
            return law;
        }

        /** 10^(db / 20) as dbToGain forms it. */
        template <typename L>
        typename L::V dbToGain (typename L::V db) noexcept
        {
            constexpr double nepersPerDb = 0.11512925464970229; // ln 10 / 20
            return L::exp (db * L::broadcast (nepersPerDb));
        }

        /** One diode state of the side-chain network's trapezoidal step: attack
            conductance ga while the diode conducts, 0 while it does not. Fields
            v1FromV1, v1FromV2, v1FromDrive, v2FromV1, v2FromV2, v2FromDrive. */
        template <typename L>
        void solveDiode (typename L::V ga, typename L::V releaseOhm, typename L::V period, typename L::V (&out)[6]) noexcept
        {
            using V = typename L::V;
            const auto b = [] (double x) { return L::broadcast (x); };

            // The terms of network::termsFor, in the same order.
            const V releaseConductance = b (1.0) / releaseOhm;
            const V h = b (0.5) * period;
            const V bTerm = h * b (couplingConductance) / b (c1Farad);
            const V c = h * b (couplingConductance) / b (c2Farad);
            const V g = ga + releaseConductance + b (couplingConductance);
            const V a = h * g / b (c1Farad);
            const V det = (b (1.0) + a) * (b (1.0) + c) - bTerm * c;
            const V driveTerm = period * ga / b (c1Farad);
            const V perDet = b (1.0) / det;

            // new V1 = (p (1 + c) + q b) / det and new V2 = (q (1 + a) + p c) / det
            // with p = (1 - a) V1 + b V2 + driveTerm u and q = c V1 + (1 - c) V2,
            // gathered per state and for the drive.
            out[0] = ((b (1.0) - a) * (b (1.0) + c) + c * bTerm) * perDet;
            out[1] = (bTerm * (b (1.0) + c) + (b (1.0) - c) * bTerm) * perDet;
            out[2] = driveTerm * (b (1.0) + c) * perDet;
            out[3] = (c * (b (1.0) + a) + (b (1.0) - a) * c) * perDet;
            out[4] = ((b (1.0) - c) * (b (1.0) + a) + bTerm * c) * perDet;
            out[5] = driveTerm * c * perDet;
        }

        /** A soft knee of half-width kneeFactor t around a threshold t, then a
            gain, taken on a level with levelVolts volts to its unit rather than
            on volts: the live sub-steps feed in their shaped sub-samples'
            magnitudes as they come out of the element, with no multiply on
            the chain from one sub-step to the next. A knee at t volts with
            gain g is the knee at t / levelVolts with gain g levelVolts.
            Fields offset, span, top, curveGain, gain. */
        template <typename L>
        void kneeFor (typename L::V thresholdVolts, typename L::V voltsGain, double levelVolts, typename L::V (&out)[5]) noexcept
        {
            const auto b = [] (double x) { return L::broadcast (x); };
            const auto thresholdLevel = b (1.0 / levelVolts) * thresholdVolts;
            const auto gain = voltsGain * b (levelVolts);
            const auto halfWidth = b (kneeFactor) * thresholdLevel;
            out[0] = halfWidth - thresholdLevel;
            out[1] = b (2.0) * halfWidth;
            out[2] = thresholdLevel + halfWidth;
            out[3] = gain * (b (0.25) / halfWidth);
            out[4] = gain;
        }

        template <typename L, size_t n>
        void storeFields (double (&fields)[n][GlideRun::length], int i, const typename L::V (&values)[n]) noexcept
        {
            for (size_t f = 0; f < n; ++f)
                L::store (fields[f] + i, values[f]);
        }

        /** A whole glide run, L::width knob values at a time. */
        template <typename L>
        void formRun (GlideRun& run, double levelVolts) noexcept
        {
            using V = typename L::V;
            static_assert (GlideRun::length % L::width == 0);

            const auto& constants = knobLawConstants();

            for (int i = 0; i < GlideRun::length; i += L::width)
            {
                const auto law = lawForKnob<L> (L::load (run.knob + i), constants);
                const V period = L::load (run.period + i);
                const V attackConductance = L::broadcast (1.0) / law.attackResistance;
                const V peakThreshold = L::broadcast (peakThresholdFactor) * law.threshold;

                L::store (run.sideChainGain + i, law.sideChainGain);
                L::store (run.threshold + i, law.threshold);
                L::store (run.peakThreshold + i, peakThreshold);
                L::store (run.attackConductance + i, attackConductance);
                L::store (run.releaseResistance + i, law.releaseResistance);
                L::store (run.circuitGain + i, dbToGain<L> (law.circuitGainDb));

                V charging[6], idle[6], knee[5], peakKnee[5];
                solveDiode<L> (attackConductance, law.releaseResistance, period, charging);
                solveDiode<L> (L::broadcast (0.0), law.releaseResistance, period, idle);
                kneeFor<L> (law.threshold, law.sideChainGain, levelVolts, knee);
                kneeFor<L> (peakThreshold, L::broadcast (peakStageSlope), levelVolts, peakKnee);

                storeFields<L> (run.charging, i, charging);
                storeFields<L> (run.idle, i, idle);
                storeFields<L> (run.knee, i, knee);
                storeFields<L> (run.peakKnee, i, peakKnee);
            }
        }
    } // namespace knoblaw
} // namespace
} // namespace vesk
