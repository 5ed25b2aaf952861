#pragma once

#include "engine/CalibratorSimulation.h"
#include "engine/CircuitSettings.h"
#include "engine/HalfbandFilters.h"
#include "engine/KnobGlide.h"

#include <limits>
#include <vector>

namespace vesk
{
/** The effect's DSP core: a feedback compressor modelled as a circuit, run at
    four times the sample rate between a two-stage halfband up- and
    down-sampler, with a DC blocker, a part-level tracker, loudness make-up and
    the 6-sample delay line of the bypassed path.

    Audio thread only. prepare() sizes everything; the block calls allocate
    nothing. */
class CompressorEngine
{
public:
    CompressorEngine();

    void prepare (double newSampleRate, int newNumChannels);
    void reset();

    /** A new knob value, 0..100. The first call after a reset jumps; later
        calls glide to the value over 50 ms. */
    void setKnob (double value);

    /** Moves the knob to a value at once, with no glide, as the first
        setKnob after a reset does. */
    void jumpKnob (double value);

    /** Keeps the last seven input samples per channel for the bypassed path. */
    void feedDelayRing (const float* const* input, int numInputChannels, int numSamples);

    /** Compresses the block in place. */
    void process (float* const* io, int numIoChannels, int numSamples);

    /** The bypassed path: the input delayed by exactly 6 samples, in place. */
    void processDelayOnly (float* const* io, int numIoChannels, int numSamples);

    void applyCircuit (const CircuitSettings& settings);

    static constexpr int bypassDelaySamples = 6;
    static constexpr int delayRingSlots = bypassDelaySamples + 1;

    /** Oversampler and DC blocker states of one channel. */
    struct ChannelState
    {
        HalfbandFilter upStage1;
        HalfbandFilter downStage1;
        ShortHalfbandTwin upStage2;
        ShortHalfbandTwin downStage2;
        double dcInput = 0.0;
        double dcOutput = 0.0;

        void reset() noexcept;
        bool atRest() const noexcept;
    };

    /** Interpolates one input sample of a channel into four sub-samples. */
    static void upsample (ChannelState& state, double x, double (&subSamples)[4]) noexcept;

    /** Decimates four sub-samples of a channel into one output sample. */
    static double downsample (ChannelState& state, const double (&subSamples)[4]) noexcept;

    //==============================================================================
    // Rate and channel constants
    double sampleRate = 44100.0;
    double subPeriod = 1.0 / 176400.0;
    int numChannels = 2;

    // Circuit constants
    double gainElementRest = 0.0;
    double shaperK = 1.0;
    double releaseResistance = 27000.0;
    double peakAttackCoeff = 0.0;
    double peakReleaseFactor = 0.0;
    double dcBlockerCoeff = 0.0;

    ChannelState channels[2];

    // Side chain, linked across channels
    double sideChainV1 = 0.0;
    double sideChainV2 = 0.0;
    double peakStage = 0.0;
    double feedbackLevel[2] {}; // the last sub-samples' magnitudes out of the element, before the output scale

    // Current circuit settings
    double sideChainGain = 1.0;
    double threshold = 1.0;
    double attackConductance = 0.001;
    double inputGain = 1.0;
    double outputGain = 1.0;
    double peakSlope = 1.0;
    double peakThreshold = 1.0;
    double circuitGain = 1.0;
    double driveGain = 1.0;
    double driveDb = 0.0;

    // Knob and its glide
    double knob = 35.0;
    double knobTarget = 35.0;
    double knobStep = 0.0;
    int glideRemaining = 0;
    int glideLength = 1;
    bool knobSet = false;

    // Part tracker
    double partLevelDb = -24.0;
    double smoothedLevelDb = -24.0;
    double levelGlideCoeff = 0.0;
    double partPower = 0.003981071705534973;
    double partSeconds = 0.0;
    double windowSum = 0.0;
    double slowPower = 0.0;
    double offSeconds = 0.0;
    int windowLength = 2205;
    int windowCount = 0;
    int loudWindowsInRow = 0;

    /** What the tracker made of the window that closed in this input sample:
        the calibrator learns from a window only when the tracker does. */
    enum class WindowVerdict
    {
        open,
        kept,
        discarded
    };
    WindowVerdict windowVerdict = WindowVerdict::open;

    // Bypass delay: channel c in slots 7c .. 7c + 6
    std::vector<float> delayRing;
    int delayWritePos = 0;

    BreakpointBank breakpoints;

    // Loudness calibrator: K-weighting (b0, b1, b2, a1, a2 per stage; the
    // two shelf states, then the two high-pass states, each with both
    // channels side by side)
    double shelfCoeffs[5] { 1.0, 0.0, 0.0, 0.0, 0.0 };
    double highPassCoeffs[5] { 1.0, 0.0, 0.0, 0.0, 0.0 };
    double kState[4][2] {};
    double basePeriod = 1.0 / 44100.0;
    double simAttackCoeff = 0.0;
    double simReleaseFactor = 0.0;
    double powerCoeffAtCap = 0.0;
    double slowCoeffAtCap = 0.0;
    double fastPowerCoeff = 0.0;
    double gateLevel = 1.0e-6;
    double fastInputPower = 0.0;
    double inputPower = 0.0; // K-weighted input power after the drive
    double inputPowerSlow = 0.0;
    double calibrationTau = 0.4;
    double calibrationDriveDb = 0.0; // the drive when the averaging last restarted

    // Loudness make-up
    double outputGainDb = 0.0;
    int correctionCountdown = 0;
    bool settingsChanged = false;

    float blockMaxGrDb = 0.0f;

    /** The trapezoidal step of the side-chain network for fixed circuit
        values, per diode state: new (V1, V2) from the old ones and the drive. */
    struct NetworkStep
    {
        struct Diode
        {
            double v1FromV1, v1FromV2, v1FromDrive, v2FromV1, v2FromV2, v2FromDrive;
        };

        Diode charging, idle;
    };

    /** A soft knee of half-width w around a threshold t, followed by a gain:
        for v = t - w + u, the output is gain u^2 / (4 w) for u in 0..2w, and
        gain (v - t) above. */
    struct Knee
    {
        double offset = 0.0;    // w - t
        double span = 0.0;      // 2 w
        double top = 0.0;       // t + w
        double curveGain = 0.0; // gain / (4 w)
        double gain = 0.0;
    };

    /** The states one sub-step advances. */
    struct SideChainState
    {
        double v1, v2, peak;
    };

    /** The output shaper's constants, from shaperK and gainElementRest. */
    struct ShaperConstants
    {
        double quarterPerK = 0.25, halfPerK = 0.5, fourK = 4.0, outputScale = 1.0;
    };

    /** What a sub-step needs of the circuit values, gathered in one place so
        that the four sub-steps of an input sample can keep it in registers.
        The network and the knees are derived only when the values they come
        from change. */
    struct SubStepValues
    {
        // the values the derived ones were derived from
        double attackConductance = std::numeric_limits<double>::quiet_NaN();
        double releaseResistance = std::numeric_limits<double>::quiet_NaN();
        double period = std::numeric_limits<double>::quiet_NaN();
        double threshold = std::numeric_limits<double>::quiet_NaN();
        double peakThreshold = std::numeric_limits<double>::quiet_NaN();
        double sideChainGain = std::numeric_limits<double>::quiet_NaN();
        double peakSlope = std::numeric_limits<double>::quiet_NaN();

        NetworkStep network {};
        Knee knee {}, peakKnee {};

        // copied as they are
        double peakAttackCoeff = 0.0, peakReleaseFactor = 0.0, gainElementRest = 0.0;
        ShaperConstants shaper {};
    };

    SubStepValues subStep;
    ShaperConstants shaper;

    /** The volts at the detector per unit of feedbackLevel: the knees take
        the level in these units (kneeFor). */
    double feedbackLevelVolts() const noexcept { return circuit::detectorGain * shaper.outputScale; }

    /** Whether the calibrator steps its simulations with the wide (AVX2)
        instructions, as the processor allows; both ways give the same sound. */
    bool useWideSimulation = wideSimulationAvailable();

    /** Whether those wide instructions are AVX-512 rather than AVX2, where
        the processor has them and runs them faster; again the same sound. */
    bool useWidestSimulation = widestSimulationFaster();

    /** Whether this build and this processor can run the live sub-steps with
        fused multiply-adds (AVX2 and FMA). */
    static bool fusedSubStepsAvailable() noexcept;

    /** Whether this build and this processor can run the oversampler's
        second stage on AVX2. */
    static bool wideOversamplerAvailable() noexcept;

    /** Whether the oversampler's second stage runs both filters of a
        channel in one AVX2 register, as the processor allows; the same
        bits either way. */
    bool useWideOversampler = wideOversamplerAvailable();

    /** Whether the live sub-steps use fused multiply-adds, as the processor
        allows; they round differently, which no one can hear. */
    bool useFusedSubSteps = fusedSubStepsAvailable();

    /** Whether silence that finds the engine at rest passes without running
        the circuit; both ways give the same output and leave the same state. */
    bool passesSilenceAtRest = true;

    /** Whether the last block was silence that began and ended at rest
        (atRest), with nothing moved between: the states the signal runs
        through stay at zero under silence with these settings, so the next
        silent block that finds the engine still at rest can pass. */
    bool restingOnSilence = false;

    /** Whether every state the signal runs through is zero (the oversampler,
        the DC blocker, the side chain, the simulated circuits and the
        K-weighting's fast power average), the tracker's window holds no
        sound, and neither the knob, the part level nor the circuit values are
        about to move. The K-weighting's own states need not be zero: under
        silence they settle into a cycle around 1e-28 that the flush never
        ends, far too small to open the gate. */
    bool atRest() const noexcept;

    //==============================================================================
    // The steps of the per-sample loop, one file each: the knob law, the
    // circuit model, the part tracker and the loudness make-up. Public so that
    // each stage can be driven and measured on its own.
    void shiftSidechainForKnob (double oldKnob, double newKnob);

    /** The circuit values of a knob on its glide at the smoothed part level:
        those of applyCircuit (circuitForKnob (knob, smoothedLevelDb)) but for
        the make-up, which updateOutputGain sets after it in the same input
        sample. */
    void followKnob (double knobValue);

    /** One sub-step's gain computer, from the detector (the magnitude of the
        shaped output) to the element value F. */
    double computeGainElement (double detector);
    void stepSidechain (double drive, double& c1Voltage, double& c2Voltage,
                        double attackConductanceSiemens, double period) const noexcept;
    double shapeOutput (double x, double f) const noexcept;

    /** The four linked sub-steps of one input sample, in place on the
        channels' sub-samples; returns the element value of the last. */
    double compressSubSamples (double (&subSamples)[2][4], int numActiveChannels) noexcept;

    void trackPart (const float* const* in, int numInputChannels, int sampleIndex);

    /** trackPart on one input sample per channel as hostSample takes it. */
    void trackPart (const double (&x)[2], int numInputChannels) noexcept;
    void setDrive (double newDriveDb);

    /** The calibrator's work on one input sample per channel as hostSample
        takes it, but for its simulated circuits: returns their step, which
        runs in stages (stepCalibratorSimulations) before the window's
        verdict is taken (takeWindowVerdict). */
    SimulationStep calibrate (const double (&x)[2], int numInputChannels, double peak) noexcept;

    /** One stage of the step of the calibrator's simulated circuits, with
        the build of them this processor runs. */
    void stepCalibratorSimulations (const SimulationStep& step, SimulationStage stage) noexcept;

    /** The calibrator's K-weighting of one input sample per channel, and
        the fast average of its power that opens the gate; returns the
        sample's weighted power summed over the channels. */
    double weighInput (const double (&x)[2], int numInputChannels) noexcept;
    void updateCorrections (bool changed);

    /** Shortens the calibrator's averaging time to that of a new session;
        called when the tracker starts a new part. */
    void restartCalibratorAveraging() noexcept;

    /** Restarts the averaging when a settled part's drive has moved far. */
    void calibratorFollowsDrive (double newDriveDb) noexcept;
    void updateOutputGain();

private:
    /** The calibrator's running state as it stood when the tracker last
        closed a window it kept. A window it discards takes the calibrator
        back here, so that neither learns from a click. */
    struct CalibratorCheckpoint
    {
        double simV1[BreakpointBank::lanes] {}, simV2[BreakpointBank::lanes] {};
        double simPeak[BreakpointBank::lanes] {}, simOutput[BreakpointBank::lanes] {};
        double outputPower[BreakpointBank::lanes] {}, outputPowerSlow[BreakpointBank::lanes] {};
        double kState[4][2] {};
        double fastInputPower = 0.0, inputPower = 0.0, inputPowerSlow = 0.0, calibrationTau = 0.4;
    };

    CalibratorCheckpoint checkpoint;

    /** setDrive but for the breakpoint records' input gains and output
        scales, which the calibrator's step forms from the drive itself:
        the per-sample loop brings the records up to date once per block
        (breakpointsFollowDrive). */
    void moveDrive (double newDriveDb) noexcept;
    void breakpointsFollowDrive() noexcept;

    /** The part tracker's work at the end of a window: the window's level
        weighed, the part's level and the verdict on the window formed. */
    void closeTrackerWindow() noexcept;

    /** Saves the calibrator's running state into the checkpoint, or takes
        it back from there. */
    void transferCalibratorCheckpoint (bool save) noexcept;

    /** What the calibrator does with the verdict on a window the tracker
        closed in this input sample: saves its checkpoint for a kept window,
        goes back to it for a discarded one. */
    void takeWindowVerdict() noexcept;

    /** Brings the values the sub-steps use up to date with the circuit
        values. process() does so at the start of a block, where a caller may
        have changed them; within a block only a glide step changes them, and
        it brings them up to date itself (takeGlideStep). */
    void refreshSubStep() noexcept;

    /** The per-sample loop of process() over n channels, with the
        oversampler's portable or wide build. */
    template <typename Oversampler>
    void processSamples (float* const* io, int n, int numSamples) noexcept;
    void processWide (float* const* io, int n, int numSamples) noexcept;

    /** A silent block at rest: the output is zero and the states stay
        where they are; only the K-weighting, the tracker's window clock, the
        calibrator's checkpoints at the windows' ends and the make-up's
        correction cycle run, sample by sample as in the full loop. */
    void passSilence (float* const* io, int n, int numSamples) noexcept;

    /** compressSubSamples on sub-step values already refreshed. Given the
        calibrator's step of the same input sample, runs its stages as well,
        with sub-steps 0, 1 and 3. */
    double runSubSteps (double (&subSamples)[2][4], int numActiveChannels, const SimulationStep* simulation = nullptr) noexcept;

    /** The knob's next values on its glide and their circuit values, formed
        a run at a time; glideNext is the entry the next glide step takes, of
        glideSteps formed. Each block forms its own runs, as setKnob may have
        moved the glide between blocks. */
    GlideRun glideRun;
    int glideNext = 0;
    int glideSteps = 0;

    /** Forms the glide's next run, of at most maxSteps steps. */
    void formGlide (int maxSteps) noexcept;

    /** followKnob and refreshSubStep at the glide's next knob value, from
        its run. The values refreshSubStep compares against are of no use
        within a block, so only the run's last step (which comes within the
        block) writes them. */
    void takeGlideStep() noexcept;

    /** shiftSidechainForKnob, inline for the per-sample loop. */
    void shiftSidechain (double oldKnob, double newKnob) noexcept;

    /** knobSegment of a knob value, kept for the last value asked: on a
        glide the side-chain shift asks for the old knob value and the new,
        and the make-up for the new one again. */
    KnobSegment segmentAt (double knobValue) noexcept;
    double segmentKnob = std::numeric_limits<double>::quiet_NaN();
    KnobSegment segment {};

    /** updateOutputGain, but for the calibrator's correction at the knob,
        which it keeps from the last time it formed it as long as the knob
        stays. Only for the per-sample loop, which forgets the kept
        correction at the start of each block and whenever the corrections
        change. */
    void updateOutputGainForLevel() noexcept;
    double makeupCorrectionKnob = std::numeric_limits<double>::quiet_NaN();
    double makeupCorrectionDb = 0.0;

    /** The loudness table's column at a knob value updateOutputGain saw
        twice in a row, and the last knob value it saw. */
    double makeupColumnKnob = std::numeric_limits<double>::quiet_NaN();
    LoudnessColumn makeupColumn;
    double makeupLastKnob = std::numeric_limits<double>::quiet_NaN();

    void prepareCircuitConstants();
    void prepareBreakpoints();
    void preparePartTracker();
    void prepareLoudness();
    void resetLoudness();

    /** The corrections formed afresh from the calibrator's averages, and the
        output gain with them: updateCorrections, once in 32 samples. */
    void formCorrections();
};

// Inline: the sub-steps run the stages from within their own loop.
inline void CompressorEngine::stepCalibratorSimulations (const SimulationStep& step, SimulationStage stage) noexcept
{
    if (useWideSimulation && useWidestSimulation)
        stepSimulationsWidest (breakpoints, step, stage);
    else if (useWideSimulation)
        stepSimulationsWide (breakpoints, step, stage);
    else
        stepSimulations (breakpoints, step, stage);
}

// Inline: the make-up asks for the segment on every sample of a glide, from
// the per-sample loop.
inline KnobSegment CompressorEngine::segmentAt (double knobValue) noexcept
{
    // A NaN never matches and is looked up afresh.
    if (knobValue == segmentKnob)
        return segment;

    segmentKnob = knobValue;

    // A gliding knob stays in one segment for many samples: while it is
    // still inside the last one (which also keeps it within 0..100), only
    // the position is new, formed as knobSegment forms it.
    const auto j = segment.index;

    if (knobBreakpoints[j] < knobValue && ! (knobBreakpoints[j + 1] < knobValue))
        segment.fraction = (knobValue - knobBreakpoints[j]) / (knobBreakpoints[j + 1] - knobBreakpoints[j]);
    else
        segment = knobSegment (knobValue);

    return segment;
}

} // namespace vesk
