// The circuit model, run once per sub-sample: the gain computer with its soft
// knee, the two-capacitor side chain with the diode-gated attack, the fast
// peak stage, the gain element and the output shaper.
#include "engine/CircuitConstants.h"
#include "engine/CompressorEngine.h"
#include "engine/GainLaw.h"
#include "engine/KnobLawKernel.h"
#include "engine/SideChainNetwork.h"

#include <algorithm>
#include <cmath>

// GCC and Clang can build one function for wider instructions than the rest
// of the file; elsewhere the sub-steps are built once, portably.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define VESK_FUSED_SUB_STEPS 1
#include <immintrin.h>
#else
#define VESK_FUSED_SUB_STEPS 0
#endif

namespace vesk
{
namespace
{
    using namespace circuit;

    CompressorEngine::Knee kneeFor (double thresholdVolts, double gain, double levelVolts) noexcept
    {
        double k[5];
        knoblaw::kneeFor<ScalarLanes> (thresholdVolts, gain, levelVolts, k);
        return { k[0], k[1], k[2], k[3], k[4] };
    }

    // Quadratic over threshold +- half-width, meeting zero below and the
    // straight line above with matching slope, then the gain. A NaN v gives
    // NaN.
    //
    // For std::max (x, 0.0) the fused build's compiler makes a comparison and
    // a select, on the chain from one sub-step to the next, where one maximum
    // instruction does; the portable build's makes a branch, which measured
    // faster there than the maximum.
    template <bool fused>
    double throughKnee (const CompressorEngine::Knee& knee, double v) noexcept
    {
        // std::max (x, 0.0) to the bit, a NaN or -0 passing through: the
        // maximum instruction takes its second operand where the first is
        // not greater.
        const auto notBelowZero = [] (double x) {
#if VESK_FUSED_SUB_STEPS
            if constexpr (fused)
                return _mm_cvtsd_f64 (_mm_max_sd (_mm_setzero_pd(), _mm_set_sd (x)));
#endif
            return std::max (x, 0.0);
        };

        const auto inKnee = std::min (notBelowZero (v + knee.offset), knee.span);
        return inKnee * inKnee * knee.curveGain + notBelowZero (v - knee.top) * knee.gain;
    }

    using NetworkStep = CompressorEngine::NetworkStep;

    // One diode state of the network's step: attack conductance ga while the
    // diode conducts, 0 while it does not.
    NetworkStep::Diode solveDiode (double ga, double releaseOhm, double period) noexcept
    {
        double v[6];
        knoblaw::solveDiode<ScalarLanes> (ga, releaseOhm, period, v);
        return { v[0], v[1], v[2], v[3], v[4], v[5] };
    }

    NetworkStep solveNetwork (double attackConductanceSiemens, double releaseOhm, double period) noexcept
    {
        return { solveDiode (attackConductanceSiemens, releaseOhm, period), solveDiode (0.0, releaseOhm, period) };
    }

    // Returns the new C1 voltage as it was before the flush.
    inline double runNetwork (const NetworkStep& step, double drive, double& c1Voltage, double& c2Voltage) noexcept
    {
        const auto v1 = c1Voltage;
        const auto v2 = c2Voltage;

        // The diode conducts for the whole step when the drive is above C1. The
        // drive enters last, so the feedback path through it is a multiply and
        // an add.
        const auto& on = step.charging;
        const auto& off = step.idle;
        const auto chargedV1 = (on.v1FromV1 * v1 + on.v1FromV2 * v2) + on.v1FromDrive * drive;
        const auto chargedV2 = (on.v2FromV1 * v1 + on.v2FromV2 * v2) + on.v2FromDrive * drive;
        const auto idleV1 = off.v1FromV1 * v1 + off.v1FromV2 * v2;
        const auto idleV2 = off.v2FromV1 * v1 + off.v2FromV2 * v2;
        const auto charging = drive > v1;

        const auto newV1 = charging ? chargedV1 : idleV1;
        c1Voltage = flushed (newV1);
        c2Voltage = flushed (charging ? chargedV2 : idleV2);
        return newV1;
    }
}

//==============================================================================
void CompressorEngine::prepareCircuitConstants()
{
    gainElementRest = std::pow (10.0, gainElementRestExponent) - 1.0;
    shaperK = shaperSquareTerm * (1.0 + gainElementRest) * (1.0 + gainElementRest);
    peakAttackCoeff = -std::expm1 (-subPeriod / peakAttackSeconds);
    peakReleaseFactor = std::exp (-subPeriod / peakReleaseSeconds);

    shaper.quarterPerK = 0.25 / shaperK;
    shaper.halfPerK = 0.5 / shaperK;
    shaper.fourK = 4.0 * shaperK;
    shaper.outputScale = 1.0 + gainElementRest;
}

void CompressorEngine::refreshSubStep() noexcept
{
    // The circuit values are public and change through applyCircuit, prepare,
    // the knob's glide or a test that sets them directly; whatever changed
    // them, the derived values follow here. (process() calls this at the
    // start of each block, and a glide step sets the values the same way
    // from its run; computeGainElement and compressSubSamples call this on
    // every call.) A NaN never matches and so is
    // derived afresh every time, which keeps it behaving as it would without
    // the derived values.
    auto& d = subStep;

    // While the knob glides below the split only the attack moves, and the
    // idle step, which does not see it, stays.
    const auto idleChanged = d.releaseResistance != releaseResistance || d.period != subPeriod;

    if (idleChanged || d.attackConductance != attackConductance)
    {
        d.attackConductance = attackConductance;
        d.releaseResistance = releaseResistance;
        d.period = subPeriod;
        d.network.charging = solveDiode (attackConductance, releaseResistance, subPeriod);

        if (idleChanged)
            d.network.idle = solveDiode (0.0, releaseResistance, subPeriod);
    }

    if (d.threshold != threshold || d.sideChainGain != sideChainGain
        || d.peakThreshold != peakThreshold || d.peakSlope != peakSlope
        || d.shaper.outputScale != shaper.outputScale)
    {
        d.threshold = threshold;
        d.sideChainGain = sideChainGain;
        d.peakThreshold = peakThreshold;
        d.peakSlope = peakSlope;
        d.knee = kneeFor (threshold, sideChainGain, feedbackLevelVolts());
        d.peakKnee = kneeFor (peakThreshold, peakSlope, feedbackLevelVolts());
    }

    d.peakAttackCoeff = peakAttackCoeff;
    d.peakReleaseFactor = peakReleaseFactor;
    d.gainElementRest = gainElementRest;
    d.shaper = shaper;
}

namespace
{
    // The element value F, and 1 + F formed alongside for the shaper.
    struct Element
    {
        double f, onePlusF;
    };

    // The gain computer of one sub-step: knee, side chain, peak stage and gain
    // law, from the detector to the element value F.
    template <bool fused = false>
    inline Element gainElement (const CompressorEngine::SubStepValues& d, CompressorEngine::SideChainState& state,
                                double detector) noexcept
    {
        // The knees take the level as it is (kneeFor).
        const auto drive = std::min (driveCeilingVolts, throughKnee<fused> (d.knee, detector));
        const auto v1 = runNetwork (d.network, drive, state.v1, state.v2);

        // The peak stage catches what the slow side chain lets through; it
        // falls back toward zero, not toward its target.
        const auto peakTarget = std::min (driveCeilingVolts, throughKnee<fused> (d.peakKnee, detector));
        const auto attacked = state.peak + (peakTarget - state.peak) * d.peakAttackCoeff;
        const auto released = state.peak * d.peakReleaseFactor;
        const auto rising = peakTarget > state.peak;
        const auto peak = rising ? attacked : released;
        state.peak = rising ? attacked : flushed (released);

        // The control voltage takes the states before their flush, which
        // changes only values below 1e-30 V, far below what the gain law
        // tells from none: kept out of the way, the flush adds no wait to the
        // chain from one sub-step to the next.
        const auto control = v1 + peak;
        const auto rest = d.gainElementRest;

        // A NaN control voltage fails the test too and leaves the element at rest.
        if (control > 0.0)
        {
            const auto law = gainLawPower (control);
            return { rest + rest * law, (1.0 + rest) + rest * law };
        }

        return { rest, 1.0 + rest };
    }

    // The element's output before the output scale.
    inline double throughElement (const CompressorEngine::ShaperConstants& k, double x, double f, double onePlusF) noexcept
    {
        // The element passes x = (1 + f) X - k X^2; solved for X, the
        // negative half-wave is squeezed more than the positive one. On the
        // curved branch the square root's argument is at least 1.
        const auto offset = f * f * k.quarterPerK;
        const auto linearFrom = f * k.halfPerK + offset;

        return x > linearFrom ? x - offset : 2.0 * x / (std::sqrt (onePlusF * onePlusF - k.fourK * x) + onePlusF);
    }

    inline double shaped (const CompressorEngine::ShaperConstants& k, double x, double f, double onePlusF) noexcept
    {
        return k.outputScale * throughElement (k, x, f, onePlusF);
    }
}

double CompressorEngine::computeGainElement (double detector)
{
    refreshSubStep();
    SideChainState state { sideChainV1, sideChainV2, peakStage };

    // The detector hears the shaped output, which the sub-steps feed in
    // before its output scale.
    const auto element = gainElement (subStep, state, detector / shaper.outputScale);
    sideChainV1 = state.v1;
    sideChainV2 = state.v2;
    peakStage = state.peak;
    return element.f;
}

void CompressorEngine::stepSidechain (double drive, double& c1Voltage, double& c2Voltage,
                                      double attackConductanceSiemens, double period) const noexcept
{
    runNetwork (solveNetwork (attackConductanceSiemens, releaseResistance, period), drive, c1Voltage, c2Voltage);
}

double CompressorEngine::shapeOutput (double x, double f) const noexcept
{
    return shaped (shaper, x, f, 1.0 + f);
}

namespace
{
#if VESK_HALFBAND_PAIRS
    // The shaper on both channels' sub-samples at once, lane for lane the
    // operations of shaped(), from the square root's argument on; the
    // argument differs between the builds as it does there (one rounding
    // with fused multiply-adds, two without). Returns the element's outputs'
    // magnitudes, before the output scale: the channels' feedback levels.
    inline __m128d shapePair (const CompressorEngine::ShaperConstants& k, double (&subSamples)[2][4], int step,
                              double f, double onePlusF, __m128d x, __m128d argument) noexcept
    {
        const auto offset = f * f * k.quarterPerK;
        const auto linearFrom = f * k.halfPerK + offset;
        const auto root = _mm_sqrt_pd (argument);
        const auto curved = _mm_div_pd (_mm_add_pd (x, x), _mm_add_pd (root, _mm_set1_pd (onePlusF)));
        const auto linear = _mm_sub_pd (x, _mm_set1_pd (offset));
        const auto onLine = _mm_cmpgt_pd (x, _mm_set1_pd (linearFrom));
        const auto element = _mm_or_pd (_mm_and_pd (onLine, linear), _mm_andnot_pd (onLine, curved));
        const auto y = _mm_mul_pd (_mm_set1_pd (k.outputScale), element);

        _mm_storel_pd (&subSamples[0][step], y);
        _mm_storeh_pd (&subSamples[1][step], y);
        return _mm_and_pd (element, _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffll)));
    }

    inline __m128d pairAt (const double (&subSamples)[2][4], int step) noexcept
    {
        return _mm_loadh_pd (_mm_load_sd (&subSamples[0][step]), &subSamples[1][step]);
    }

    inline __m128d shapedPair (const CompressorEngine::ShaperConstants& k, double (&subSamples)[2][4], int step,
                               double f, double onePlusF) noexcept
    {
        const auto x = pairAt (subSamples, step);
        const auto o = _mm_set1_pd (onePlusF);
        return shapePair (k, subSamples, step, f, onePlusF, x, _mm_sub_pd (_mm_mul_pd (o, o), _mm_mul_pd (_mm_set1_pd (k.fourK), x)));
    }

#if VESK_FUSED_SUB_STEPS
    __attribute__ ((target ("avx2,fma"))) inline __m128d shapedPairFused (const CompressorEngine::ShaperConstants& k,
                                                                          double (&subSamples)[2][4], int step,
                                                                          double f, double onePlusF) noexcept
    {
        const auto x = pairAt (subSamples, step);
        const auto o = _mm_set1_pd (onePlusF);
        return shapePair (k, subSamples, step, f, onePlusF, x, _mm_fmsub_pd (o, o, _mm_mul_pd (_mm_set1_pd (k.fourK), x)));
    }
#endif
#endif

    // The four sub-steps of one input sample, linked across the channels;
    // alongSubStep (k) runs whatever else the loop has for sub-step k: in the
    // fused build between the sub-step's gain element and its shaper, in the
    // portable build before the sub-step, where each runs fastest.
    template <bool fused, typename AlongSubStep>
    inline Element fourSubSteps (const CompressorEngine::SubStepValues& d, CompressorEngine::SideChainState& state,
                                 double (&level)[2], double (&subSamples)[2][4], int numActiveChannels,
                                 AlongSubStep alongSubStep) noexcept
    {
        Element element { d.gainElementRest, 1.0 + d.gainElementRest };

        const auto gainElementAlong = [&] (int k, double detector) {
            if constexpr (! fused)
                alongSubStep (k);

            const auto e = gainElement<fused> (d, state, detector);

            if constexpr (fused)
                alongSubStep (k);

            return e;
        };

#if VESK_HALFBAND_PAIRS
        if (numActiveChannels == 2)
        {
            // The levels stay in a register from one sub-step to the next:
            // written to the array, the next detector would wait on the two
            // stores. (The side chain's states stay where they are: held in
            // registers, GCC turned their selects into branches, which cost
            // the portable build a quarter of its speed on drums.)
            auto levels = _mm_loadu_pd (level);

            for (int k = 0; k < 4; ++k)
            {
                // std::max (level[0], level[1]), the first where neither is larger.
                const auto detector = _mm_cvtsd_f64 (_mm_max_sd (_mm_unpackhi_pd (levels, levels), levels));
                element = gainElementAlong (k, detector);

#if VESK_FUSED_SUB_STEPS
                if constexpr (fused)
                    levels = shapedPairFused (d.shaper, subSamples, k, element.f, element.onePlusF);
                else
#endif
                    levels = shapedPair (d.shaper, subSamples, k, element.f, element.onePlusF);
            }

            _mm_storeu_pd (level, levels);
            return element;
        }
#endif

        for (int k = 0; k < 4; ++k)
        {
            const auto detector = numActiveChannels == 2 ? std::max (level[0], level[1]) : level[0];
            element = gainElementAlong (k, detector);

            for (int c = 0; c < numActiveChannels; ++c)
            {
                const auto out = throughElement (d.shaper, subSamples[c][k], element.f, element.onePlusF);
                subSamples[c][k] = d.shaper.outputScale * out;
                level[c] = std::abs (out);
            }
        }

        return element;
    }

    // Everything the sub-steps call is inlined into this one function, as in
    // the fused build: the chain from one sub-step to the next runs without a
    // call in it.
    template <typename AlongSubStep>
#if defined(__GNUC__) || defined(__clang__)
    __attribute__ ((flatten))
#endif
    Element
    fourSubStepsPortable (const CompressorEngine::SubStepValues& d, CompressorEngine::SideChainState& state,
                          double (&level)[2], double (&subSamples)[2][4], int numActiveChannels,
                          AlongSubStep alongSubStep) noexcept
    {
        return fourSubSteps<false> (d, state, level, subSamples, numActiveChannels, alongSubStep);
    }

#if VESK_FUSED_SUB_STEPS
    // The same sub-steps built for AVX2 with fused multiply-adds, which
    // shorten the chain from one sub-step's output to the next. Everything
    // they call is inlined into this one function, so the wider instructions
    // stay inside it and never reach the code that runs on any x86-64.
    template <typename AlongSubStep>
    __attribute__ ((target ("avx2,fma"), flatten))
    Element
    fourSubStepsFused (const CompressorEngine::SubStepValues& d, CompressorEngine::SideChainState& state,
                       double (&level)[2], double (&subSamples)[2][4], int numActiveChannels,
                       AlongSubStep alongSubStep) noexcept
    {
        return fourSubSteps<true> (d, state, level, subSamples, numActiveChannels, alongSubStep);
    }
#endif
}

bool CompressorEngine::fusedSubStepsAvailable() noexcept
{
#if VESK_FUSED_SUB_STEPS
    // The same instructions as the calibrator's wide build.
    return wideSimulationAvailable();
#else
    return false;
#endif
}

double CompressorEngine::compressSubSamples (double (&subSamples)[2][4], int numActiveChannels) noexcept
{
    refreshSubStep();
    return runSubSteps (subSamples, numActiveChannels);
}

double CompressorEngine::runSubSteps (double (&subSamples)[2][4], int numActiveChannels, const SimulationStep* simulation) noexcept
{
    SideChainState state { sideChainV1, sideChainV2, peakStage };
    double level[2] { feedbackLevel[0], feedbackLevel[1] };

    // The calibrator's simulated circuits and the sub-steps are two long
    // chains of dependent operations, neither waiting on the other. One after
    // the other, each stage of the simulations fills the processor's queues
    // before the sub-steps come in, and the two add up; taken in turns, the
    // processor works on both at once. They go with sub-steps 0, 1 and 3:
    // the outputs' stage, which waits on the gain laws' results, left a
    // sub-step after them runs faster than right after them.
    const auto simulateStage = [this, simulation] (int k) noexcept {
        constexpr int stageOfSubStep[4] { 0, 1, -1, 2 };
        static_assert (simulationStages == 3);

        if (simulation != nullptr && stageOfSubStep[k] >= 0)
            stepCalibratorSimulations (*simulation, static_cast<SimulationStage> (stageOfSubStep[k]));
    };

#if VESK_FUSED_SUB_STEPS
    const auto element = useFusedSubSteps ? fourSubStepsFused (subStep, state, level, subSamples, numActiveChannels, simulateStage)
                                          : fourSubStepsPortable (subStep, state, level, subSamples, numActiveChannels, simulateStage);
#else
    const auto element = fourSubStepsPortable (subStep, state, level, subSamples, numActiveChannels, simulateStage);
#endif

    sideChainV1 = state.v1;
    sideChainV2 = state.v2;
    peakStage = state.peak;

    for (int c = 0; c < numActiveChannels; ++c)
        feedbackLevel[c] = level[c];

    return element.f;
}

} // namespace vesk
