#include "engine/CompressorEngine.h"
#include "EngineSignals.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace vesk;
using namespace vesk::testing;

namespace
{
std::unique_ptr<CompressorEngine> preparedEngine (double knob, double sampleRate = 48000, int channels = 2)
{
    auto engine = std::make_unique<CompressorEngine>();
    engine->prepare (sampleRate, channels);
    engine->setKnob (knob);
    return engine;
}
} // namespace

TEST (LoudnessTable, InterpolatesBilinearlyAndClampsAtTheEdges)
{
    struct Case
    {
        double knob, levelDb, makeupDb;
    };
    const Case cases[] {
        { 35, -24, -10.25 },
        { 37.5, -27, -10.725 },
        { 50, -9, -10.555 },
        { 100, -6, -19.64 },
        { 0, -50, -0.2 },
        { 0, 0, 4.19 },
        { 150, -6, -19.64 },
        { -3, -24, -0.19 },
        { 45, -30, -12.16 }, // exactly on a row
        { 42.5, -33, 0.5 * (-11.21 - 12.17) * 0.5 + 0.5 * (-11.2 - 12.16) * 0.5 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (loudnessTableLookup (c.knob, c.levelDb), c.makeupDb, 1e-12) << c.knob << " " << c.levelDb;
}

TEST (KWeighting, CoefficientsAt48kHzAreTheTabulatedOnes)
{
    const auto engine = preparedEngine (35, 48000);
    const double shelf[] { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
    const double highPass[] { 1, -2, 1, -1.99004745483398, 0.99007225036621 };

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (engine->shelfCoeffs[i], shelf[i], 1e-12) << i;
        EXPECT_NEAR (engine->highPassCoeffs[i], highPass[i], 1e-12) << i;
    }
}

TEST (KWeighting, RatesTooLowForTheShelfPassTheSignalUnchanged)
{
    CompressorEngine engine;
    engine.prepare (3000, 1);
    EXPECT_EQ (engine.shelfCoeffs[0], 1.0);
    EXPECT_EQ (engine.shelfCoeffs[3], 0.0);
    EXPECT_TRUE (std::isfinite (engine.highPassCoeffs[3]));
}

TEST (FastPower, AgreesWithTheLibraryPowerAcrossTheSimulatedRange)
{
    double worst = 0;

    for (double volts = 1e-12; volts <= 48.0; volts *= 1.0001)
    {
        const auto r = volts * 1.0438413361169103;
        worst = std::max (worst, std::abs (fastPow1062 (r) / std::pow (r, 1.062) - 1.0));
    }

    EXPECT_LT (worst, 1e-7);
}

namespace
{
// An engine whose simulations a few seconds of drums have charged.
std::unique_ptr<CompressorEngine> chargedEngine()
{
    auto engine = preparedEngine (70);
    render (*engine, drumLoop (48000, 3.0));
    return engine;
}

// A step of the simulations with the engine's circuit constants.
SimulationStep simulationStep (const CompressorEngine& engine, double peak)
{
    SimulationStep step;
    step.peak = peak;
    step.powerSum = 0.05;
    step.powerWeight = 1e-4;
    step.slowPowerWeight = 2e-4;
    step.gateOpen = true;
    step.peakAttackCoeff = engine.simAttackCoeff;
    step.peakReleaseFactor = engine.simReleaseFactor;
    step.peakSlope = engine.peakSlope;
    step.gainElementRest = engine.gainElementRest;
    step.shaperK = engine.shaperK;
    return step;
}

// One step of a wide build of the simulations against the portable one.
void expectTheSameStepAsPortable (void (*wideStep) (BreakpointBank&, const SimulationStep&))
{
    // One step each way for a range of peaks: the two differ only in
    // rounding.
    const auto engine = chargedEngine();

    for (const auto peak : { 0.0, 0.01, 0.3, 0.9, 3.0 })
    {
        const auto step = simulationStep (*engine, peak);
        auto portable = engine->breakpoints;
        auto wide = engine->breakpoints;
        stepSimulations (portable, step);
        wideStep (wide, step);

        for (int i = 0; i < numBreakpoints; ++i)
        {
            const auto a = portable.record (i);
            const auto b = wide.record (i);

            for (const auto field : { &BreakpointState::simV1, &BreakpointState::simV2, &BreakpointState::simPeak,
                                      &BreakpointState::simOutput, &BreakpointState::outputPower,
                                      &BreakpointState::outputPowerSlow })
                EXPECT_NEAR (b.*field, a.*field, 1e-14 * std::abs (a.*field)) << "peak " << peak << ", breakpoint " << i;
        }
    }
}
} // namespace

TEST (Calibrator, WideAndPortableSimulationsTakeTheSameStep)
{
    if (! wideSimulationAvailable())
        GTEST_SKIP() << "no AVX2 and FMA here";

    expectTheSameStepAsPortable (stepSimulationsWide);
}

TEST (Calibrator, WidestAndPortableSimulationsTakeTheSameStep)
{
    if (! widestSimulationAvailable())
        GTEST_SKIP() << "no AVX-512 here";

    expectTheSameStepAsPortable (stepSimulationsWidest);
}

namespace
{
struct SimulationBuild
{
    const char* name;
    void (*step) (BreakpointBank&, const SimulationStep&);
    bool available;
};

std::vector<SimulationBuild> simulationBuilds()
{
    return { { "portable", stepSimulations, true },
             { "wide", stepSimulationsWide, wideSimulationAvailable() },
             { "widest", stepSimulationsWidest, widestSimulationAvailable() } };
}
} // namespace

TEST (Calibrator, EachSimulatedCircuitShapesItsPeakAsTheLiveShaperDoes)
{
    // Peaks from the curve of the output shaper to far along its straight
    // part: the records' input gains differ, so on the way some records are
    // on the line and the others still on the curve, which each build must
    // tell apart record by record. The gains rise with the knob; in reverse
    // order the records in the other registers reach the line first.
    const auto engine = chargedEngine();
    auto reversed = engine->breakpoints;

    for (int i = 0; i < numBreakpoints; ++i)
        reversed.setRecord (i, engine->breakpoints.record (numBreakpoints - 1 - i));

    for (const auto& build : simulationBuilds())
    {
        if (! build.available)
            continue;

        for (const auto* records : { &engine->breakpoints, &reversed })
        {
            const auto order = records == &reversed ? ", reversed" : "";
            int onTheLine = 0;

            for (double peak = 0.01; peak < 1.0e4; peak *= 1.1)
            {
                auto bank = *records;
                build.step (bank, simulationStep (*engine, peak));

                for (int i = 0; i < numBreakpoints; ++i)
                {
                    const auto x = peak * bank.circuitGain[i];
                    const auto f = bank.simElement[i];
                    const auto expected = engine->shapeOutput (x, f);
                    onTheLine += x > f * engine->shaper.halfPerK + f * f * engine->shaper.quarterPerK;
                    ASSERT_NEAR (bank.simOutput[i], expected, 1e-12 * std::abs (expected))
                        << build.name << order << ", peak " << peak << ", record " << i;
                }
            }

            EXPECT_GT (onTheLine, 0) << build.name << order;
        }
    }
}

TEST (Calibrator, SimulatedCircuitsWithoutControlVoltageStayExactlyAtRest)
{
    // The builds run the gain law on every lane, whether its circuit has a
    // control voltage or not: one with none (a fresh record, or a charge
    // below zero) or with one that is not a number must still leave its
    // element exactly at rest, not a rounding away from it.
    const auto engine = preparedEngine (70);
    auto records = engine->breakpoints;
    auto notANumber = records.record (2);
    notANumber.simV1 = std::numeric_limits<double>::quiet_NaN();
    records.setRecord (2, notANumber);
    auto negative = records.record (5);
    negative.simV1 = -1.0;
    records.setRecord (5, negative);

    for (const auto& build : simulationBuilds())
    {
        if (! build.available)
            continue;

        auto bank = records;
        build.step (bank, simulationStep (*engine, 0.0));

        for (int i = 0; i < numBreakpoints; ++i)
            EXPECT_EQ (bank.simElement[i], engine->gainElementRest) << build.name << ", record " << i;
    }
}

namespace
{
// Seconds of drums through an engine whose simulations take a wide build and
// through one whose simulations take the portable build.
void expectTheSameSoundAsPortable (bool widest)
{
    auto wide = preparedEngine (70);
    auto portable = preparedEngine (70);
    wide->useWideSimulation = true;
    wide->useWidestSimulation = widest;
    portable->useWideSimulation = false;

    const auto in = drumLoop (48000, 6.0);
    const auto a = render (*wide, in);
    const auto b = render (*portable, in);

    // Rounding differences move a diode switch by a sample here and there;
    // over seconds that stays far below anything audible.
    for (int i = 0; i < numBreakpoints; ++i)
    {
        EXPECT_NEAR (wide->breakpoints.correctionDb[i], portable->breakpoints.correctionDb[i], 0.02) << i;
        EXPECT_NE (wide->breakpoints.correctionDb[i], 0.0);
    }

    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (a.left[i], b.left[i], 2e-3 * std::abs (b.left[i]) + 1e-6) << i;
}
} // namespace

TEST (Calibrator, WideAndPortableSimulationsGiveTheSameSound)
{
    if (! wideSimulationAvailable())
        GTEST_SKIP() << "no AVX2 and FMA here";

    expectTheSameSoundAsPortable (false);
}

TEST (Calibrator, WidestAndPortableSimulationsGiveTheSameSound)
{
    if (! widestSimulationAvailable())
        GTEST_SKIP() << "no AVX-512 here";

    expectTheSameSoundAsPortable (true);
}

TEST (Calibrator, OnlyTheCorrectionIsLimitedToTwelveDb)
{
    // A part at -40 dB: the drive is +12 dB and table minus drive alone
    // already lies far outside +-12 dB at knob 100.
    auto engine = preparedEngine (100);
    engine->smoothedLevelDb = -40;
    engine->setDrive (12);
    const auto tableDb = loudnessTableLookup (100, -40) - 12;

    struct Case
    {
        double correctionDb, applied;
    };
    const Case cases[] { { 20, 12 }, { -30, -12 }, { 5, 5 }, { 0, 0 } };

    for (const auto& c : cases)
    {
        for (auto& corr : engine->breakpoints.correctionDb)
            corr = c.correctionDb;

        engine->updateOutputGain();
        EXPECT_NEAR (engine->outputGainDb, tableDb + c.applied, 1e-12) << c.correctionDb;
        EXPECT_NEAR (engine->outputGain, std::pow (10.0, engine->outputGainDb / 20), 1e-12);
        EXPECT_EQ (engine->breakpoints.correctionDb[10], c.correctionDb); // stored unlimited
    }
}

TEST (Calibrator, CorrectionBetweenBreakpointsIsTheLinearMix)
{
    auto engine = preparedEngine (37.5);

    for (int i = 0; i < numBreakpoints; ++i)
        engine->breakpoints.correctionDb[i] = i;

    engine->updateOutputGain();
    EXPECT_NEAR (engine->outputGainDb, loudnessTableLookup (37.5, -24) + 3.75, 1e-12);
}

TEST (Calibrator, MakeUpTakesCorrectionsChangedBetweenBlocks)
{
    // Between the calibrator's updates of its corrections, a block whose part
    // level still glides moves the make-up on every sample; it must do so with
    // the corrections as they stand, whoever set them last, at a resting knob
    // and on a glide.
    for (const auto glide : { false, true })
    {
        SCOPED_TRACE (glide ? "glide" : "resting");
        auto engine = preparedEngine (45);
        const auto drums = drumLoop (48000, 0.5);
        render (*engine, drums);

        if (glide)
            engine->setKnob (80);

        for (const auto correctionDb : { 4.0, -7.0, 0.5 })
        {
            // Three samples, none of which forms the corrections afresh.
            while (engine->correctionCountdown <= 4)
            {
                float left[1] { 0.1f }, right[1] { 0.1f };
                float* io[] { left, right };
                engine->process (io, 2, 1);
            }

            for (auto& corr : engine->breakpoints.correctionDb)
                corr = correctionDb;

            float left[3] { 0.1f, -0.2f, 0.3f }, right[3] { 0.1f, -0.2f, 0.3f };
            float* io[] { left, right };
            engine->process (io, 2, 3);

            auto expected = *engine;
            expected.updateOutputGain();
            ASSERT_NE (engine->smoothedLevelDb, engine->partLevelDb);
            EXPECT_EQ (engine->outputGainDb, expected.outputGainDb) << correctionDb;
        }
    }
}

TEST (Calibrator, SilenceFromTheStartLeavesTheTableValue)
{
    auto engine = preparedEngine (70);
    const std::vector<float> silence (48000 * 2, 0.0f);
    render (*engine, silence);

    EXPECT_EQ (engine->inputPowerSlow, 0.0);
    EXPECT_EQ (engine->calibrationTau, 0.4);

    for (int i = 0; i < numBreakpoints; ++i)
        EXPECT_EQ (engine->breakpoints.correctionDb[i], 0.0);

    EXPECT_NEAR (engine->outputGainDb, loudnessTableLookup (70, -24), 1e-12);
}

TEST (Calibrator, WhatItLearnsSurvivesPrepareAndReset)
{
    auto engine = preparedEngine (35, 44100);
    render (*engine, drumLoop (44100, 16.0));

    // 15.2 s of gated audio bring the averaging time to its cap.
    EXPECT_EQ (engine->calibrationTau, 8.0);

    const auto corrections = engine->breakpoints.record (7).correctionDb;
    const auto inputPowerSlow = engine->inputPowerSlow;
    const auto outputPowerSlow = engine->breakpoints.outputPowerSlow[7];
    const auto partLevelDb = engine->partLevelDb;

    engine->prepare (48000, 2);

    EXPECT_EQ (engine->calibrationTau, 8.0);
    EXPECT_EQ (engine->breakpoints.correctionDb[7], corrections);
    EXPECT_EQ (engine->inputPowerSlow, inputPowerSlow);
    EXPECT_EQ (engine->breakpoints.outputPowerSlow[7], outputPowerSlow);
    EXPECT_EQ (engine->partLevelDb, partLevelDb);
    EXPECT_EQ (engine->breakpoints.simV1[7], 0.0);
    EXPECT_EQ (engine->fastInputPower, 0.0);
    EXPECT_EQ (engine->correctionCountdown, 0);
}

TEST (Loudness, OutputHoldsTheInputLoudnessAtEveryKnobSetting)
{
    constexpr double rate = 48000;
    const auto from = (size_t) (18 * rate);

    struct Signal
    {
        const char* name;
        std::vector<float> samples;
    };
    const Signal signals[] { { "sine", sine (rate, 24, 1000, -20) }, { "drums", drumLoop (rate, 24) } };

    for (const auto& signal : signals)
    {
        for (const auto knob : { 0.0, 35.0, 70.0, 100.0 })
        {
            SCOPED_TRACE (::testing::Message() << signal.name << " at " << knob);
            auto engine = preparedEngine (knob, rate);
            const auto out = render (*engine, signal.samples);

            const auto inDb = powerDb (kWeightedPower (*engine, signal.samples, from));
            EXPECT_NEAR (powerDb (kWeightedPower (*engine, out.left, from)), inDb, 0.75);
            EXPECT_NEAR (powerDb (kWeightedPower (*engine, out.right, from)), inDb, 0.75);

            EXPECT_EQ (engine->partSeconds, 10.0);

            // A steady signal's part is its plain mean square. (The drums'
            // part sits higher: their quiet hi-hat windows fall below the
            // relative gate.)
            if (signal.name == std::string ("sine"))
            {
                EXPECT_NEAR (engine->partLevelDb, -20.0, 0.02);
            }
        }
    }
}

namespace
{
// K-weighted output minus input of one stretch, in dB; the filters start
// half a second early so that they have settled when the stretch begins.
double makeupOverDb (const CompressorEngine& engine, const std::vector<float>& in,
                     const std::vector<float>& out, double fromSeconds, double toSeconds)
{
    const auto rate = engine.sampleRate;
    const auto start = (size_t) ((fromSeconds - 0.5) * rate);
    const auto end = (size_t) (toSeconds * rate);
    const auto settle = (size_t) (0.5 * rate);
    const std::vector<float> a (in.begin() + (long) start, in.begin() + (long) end);
    const std::vector<float> b (out.begin() + (long) start, out.begin() + (long) end);
    return powerDb (kWeightedPower (engine, b, settle)) - powerDb (kWeightedPower (engine, a, settle));
}

struct SectionChange
{
    const char* name;
    double sampleRate, stepDb;

    friend void PrintTo (const SectionChange& c, std::ostream* os) { *os << c.name; }
};

class LoudnessAcrossSections : public ::testing::TestWithParam<SectionChange>
{};
} // namespace

TEST_P (LoudnessAcrossSections, NewSectionSoundsAsLoudAsItDoesOnItsOwn)
{
    // Drums, then the same drums louder or quieter from 20 s on. The tracker
    // takes the new section as a new part within about six seconds and moves
    // the drive; two seconds after that the output must sit where a fresh
    // engine puts the new section on its own, one drum loop (2 s) at a time.
    const auto& c = GetParam();
    const auto rate = c.sampleRate;
    constexpr double changeSeconds = 20, afterSeconds = 14, freshSeconds = 14;

    const auto loop = drumLoop (rate, changeSeconds + afterSeconds);
    const auto change = (size_t) (changeSeconds * rate);
    const auto before = std::pow (10.0, std::min (0.0, -c.stepDb) / 20), after = std::pow (10.0, std::min (0.0, c.stepDb) / 20);

    std::vector<float> in (loop.size());

    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float) (loop[i] * (i < change ? before : after));

    const std::vector<float> newSection (in.begin() + (long) change, in.begin() + (long) change + (long) (freshSeconds * rate));

    for (const auto knob : { 0.0, 35.0, 70.0, 100.0 })
    {
        SCOPED_TRACE (::testing::Message() << "knob " << knob);

        auto fresh = preparedEngine (knob, rate);
        const auto alone = render (*fresh, newSection);
        const auto settledDb = makeupOverDb (*fresh, newSection, alone.left, freshSeconds - 2, freshSeconds);

        auto engine = preparedEngine (knob, rate);
        const auto out = render (*engine, in);

        for (double t = changeSeconds + 8; t + 2 <= changeSeconds + afterSeconds; t += 2)
            EXPECT_NEAR (makeupOverDb (*engine, in, out.left, t, t + 2), settledDb, 1.5) << "at " << t << " s";
    }
}

INSTANTIATE_TEST_SUITE_P (Steps, LoudnessAcrossSections, ::testing::Values (SectionChange { "down20At48k", 48000, -20 }, SectionChange { "down10At48k", 48000, -10 }, SectionChange { "up10At48k", 48000, 10 }, SectionChange { "down20At44k1", 44100, -20 }, SectionChange { "down10At44k1", 44100, -10 }, SectionChange { "up10At44k1", 44100, 10 }), ByCaseName());

TEST (Calibrator, AStereoEngineHearingOneSignalTwiceLearnsAsAMonoEngine)
{
    // With the same signal in both channels, the stereo engine's simulated
    // circuits hear what the mono engine's hear, step for step; only the
    // power sums are twice the mono ones (an exact doubling), and so the
    // corrections are the same.
    const auto drums = drumLoop (48000.0, 3.0);

    for (const auto blockSize : { 1, 37, 512 })
    {
        SCOPED_TRACE (::testing::Message() << "blocks of " << blockSize);
        auto mono = preparedEngine (35, 48000, 1);
        auto stereo = preparedEngine (35);
        render (*mono, drums, 1.0, 1.0, blockSize);
        render (*stereo, drums, 1.0, 1.0, blockSize);

        ASSERT_GT (mono->breakpoints.outputPower[5], 0.0);

        for (int i = 0; i < numBreakpoints; ++i)
        {
            const auto& a = mono->breakpoints;
            const auto& b = stereo->breakpoints;
            EXPECT_EQ (b.simV1[i], a.simV1[i]) << "breakpoint " << i;
            EXPECT_EQ (b.simPeak[i], a.simPeak[i]) << "breakpoint " << i;
            EXPECT_EQ (b.simOutput[i], a.simOutput[i]) << "breakpoint " << i;
            EXPECT_EQ (b.outputPower[i], 2.0 * a.outputPower[i]) << "breakpoint " << i;
            EXPECT_EQ (b.correctionDb[i], a.correctionDb[i]) << "breakpoint " << i;
        }
    }
}

TEST (Calibrator, ADiscardedWindowTakesItBackToWhereTheLastKeptWindowEnded)
{
    // Drums up to the end of a window the tracker keeps, then one window of
    // a burst far louder than the part, which it discards: the calibrator
    // must stand exactly where it stood when the drums' last window closed,
    // its simulations' step of that window's last sample included.
    for (const auto channels : { 1, 2 })
    {
        SCOPED_TRACE (::testing::Message() << channels << " channels");
        auto engine = preparedEngine (35, 48000, channels);
        const auto window = (size_t) engine->windowLength;
        auto drums = drumLoop (48000.0, 3.0, -20.0);
        drums.resize (drums.size() / window * window);
        render (*engine, drums);

        ASSERT_EQ (engine->windowCount, 0);
        const auto kept = engine->breakpoints;
        const auto inputPower = engine->inputPower;

        render (*engine, std::vector<float> (window, 0.9f));

        ASSERT_EQ (engine->loudWindowsInRow, 1) << "the burst is not taken for a click";

        for (int i = 0; i < numBreakpoints; ++i)
        {
            const auto& b = engine->breakpoints;
            EXPECT_EQ (b.simV1[i], kept.simV1[i]) << "breakpoint " << i;
            EXPECT_EQ (b.simV2[i], kept.simV2[i]) << "breakpoint " << i;
            EXPECT_EQ (b.simPeak[i], kept.simPeak[i]) << "breakpoint " << i;
            EXPECT_EQ (b.simOutput[i], kept.simOutput[i]) << "breakpoint " << i;
            EXPECT_EQ (b.outputPower[i], kept.outputPower[i]) << "breakpoint " << i;
            EXPECT_EQ (b.outputPowerSlow[i], kept.outputPowerSlow[i]) << "breakpoint " << i;
        }

        EXPECT_EQ (engine->inputPower, inputPower);
    }
}

TEST (Calibrator, StereoKWeightingIsEachChannelsOwn)
{
    // The K-weighting runs both channels of a stereo engine side by side;
    // each channel's filter states must be those of a mono engine that hears
    // only that channel, in blocks of any size and through samples the
    // engine rails or silences, and the fast power average must follow the
    // mean of the two channels' weighted powers.
    const int blockSizes[] { 1, 7, 512 };

    auto left = drumLoop (48000.0, 0.5);
    auto right = left;

    for (size_t i = 0; i < right.size(); ++i)
        right[i] = -0.6f * left[(i * 7 + 3) % left.size()];

    left[1000] = std::numeric_limits<float>::quiet_NaN();
    right[2000] = 1.0e9f;
    right[2001] = -std::numeric_limits<float>::infinity();

    for (const auto blockSize : blockSizes)
    {
        SCOPED_TRACE (::testing::Message() << "blocks of " << blockSize);
        auto stereo = preparedEngine (35);
        std::unique_ptr<CompressorEngine> mono[2];

        for (auto& m : mono)
        {
            m = std::make_unique<CompressorEngine>();
            m->prepare (48000, 1);
            m->setKnob (35);
        }

        // The weighting written out plainly: transposed direct form II.
        double state[2][4] {}, fastPower = 0.0;
        const auto biquad = [] (const double (&c)[5], double& s1, double& s2, double x) {
            const auto y = c[0] * x + s1;
            s1 = c[1] * x - c[3] * y + s2;
            s2 = c[2] * x - c[4] * y;
            return y;
        };

        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        {
            const auto length = std::min ((size_t) blockSize, left.size() - start);
            std::vector<float> l (left.begin() + (long) start, left.begin() + (long) (start + length));
            std::vector<float> r (right.begin() + (long) start, right.begin() + (long) (start + length));

            for (size_t i = 0; i < length; ++i)
            {
                double power = 0.0;

                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto x = ch == 0 ? l[i] : r[i];
                    const auto taken = std::isfinite (x) ? std::clamp ((double) x, -inputRail, inputRail) : 0.0;
                    auto& st = state[ch];
                    const auto w = biquad (stereo->highPassCoeffs, st[2], st[3], biquad (stereo->shelfCoeffs, st[0], st[1], taken));
                    power += 0.5 * w * w;
                }

                fastPower += (power - fastPower) * stereo->fastPowerCoeff;
            }

            auto monoL = l, monoR = r;
            float* io[] { l.data(), r.data() };
            float* ioL[] { monoL.data() };
            float* ioR[] { monoR.data() };
            stereo->process (io, 2, (int) length);
            mono[0]->process (ioL, 1, (int) length);
            mono[1]->process (ioR, 1, (int) length);

            for (int s = 0; s < 4; ++s)
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (stereo->kState[s][ch], mono[ch]->kState[s][0]) << "state " << s << ", channel " << ch << ", after sample " << start + length;

            ASSERT_NEAR (stereo->fastInputPower, fastPower, 1e-9 * fastPower + 1e-15) << "after sample " << start + length;
        }
    }
}
