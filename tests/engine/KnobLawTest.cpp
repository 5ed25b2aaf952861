/*
 * Tests the knob law and the engine state that depends on it. circuitForKnob turns a knob position
 * and a part level into circuit settings. The engine takes those settings either at once
 * (applyCircuit, followKnob) or sample by sample while setKnob's glide runs inside process, and
 * the tests check that both ways reach identical values. Further checks cover the glide-run
 * formers, the breakpoint records with their side-chain step coefficients, and
 * shiftSidechainForKnob. Many tests copy a prepared engine and drive each copy down a different
 * path, so the comparisons assume a copy starts from identical state.
 */
#include "engine/CompressorEngine.h"
#include "engine/KnobGlide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

using namespace vesk;

namespace
{
// Raises the side-chain gain (r1 / 10000 + 1) to the power 0.416. For example, the knob-0 row has
// r1 = 56000, so 6.6^0.416 ≈ 2.1925, which is that row's threshold.
double thresholdOf (const CircuitSettings& s) { return std::pow (s.r1 / 10000.0 + 1.0, 0.416); }

// prepare runs first with two channels, and setKnob follows it. The knob-law tests read the
// engine's circuit values straight after this returns, without processing any samples, and expect
// the settings for that knob to be in place already. The engine is returned by value, so callers
// own independent copies.
CompressorEngine preparedEngine (double sampleRate, double knob)
{
    CompressorEngine engine;
    engine.prepare (sampleRate, 2);
    engine.setKnob (knob);
    return engine;
}
} // namespace

// The expected values are for a part level of -24 dB, where the drive is 0 dB. The threshold
// column equals thresholdOf applied to the r1 column. Attack resistance falls from 1000 ohms to
// its floor of 220 ohms by knob 35. Release resistance stays at 27000 ohms up to the split near
// knob 33.3 and falls after it.
TEST (CircuitForKnob, FollowsTheLawAtTheWorkingLevel)
{
    struct Case
    {
        double knob, r1, attackOhm, releaseOhm, threshold, circuitGainDb;
    };
    const Case cases[] {
        // clang-format off
        {   0,    56000, 1000,   27000,   2.1925,  3.069 },
        {  10,   168445,  634.93, 27000,  3.3161,  6.663 },
        {  20,   506674,  403.14, 27000,  5.1606, 10.854 },
        {  35,  2373021,  220,   26218.0, 9.7473, 19.078 },
        {  50,  4690416,  220,   20124.6, 12.9303, 24.232 },
        {  70, 11634768,  220,   14143.7, 18.8586, 31.110 },
        { 100, 45454545,  220,    8333.3, 33.2347, 41.432 },
        // clang-format on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        const auto s = circuitForKnob (c.knob, -24.0);
        EXPECT_NEAR (s.r1, c.r1, 1.0);
        EXPECT_NEAR (s.attackResistance, c.attackOhm, 0.01);
        EXPECT_NEAR (s.releaseResistance, c.releaseOhm, 0.1);
        EXPECT_NEAR (thresholdOf (s), c.threshold, 1e-4);
        EXPECT_NEAR (s.circuitGainDb, c.circuitGainDb, 1e-3);
        EXPECT_EQ (s.driveDb, 0.0);
        // The make-up comes straight from the loudness table for the same knob and level, so it is
        // compared bit for bit in ULPs rather than against a tolerance.
        EXPECT_DOUBLE_EQ (s.makeupDb, loudnessTableLookup (c.knob, -24.0));
    }
}

// The two branches of the law meet at knob 100/3, where r1 is 2.2 megohms. A knob below 0, above
// 100 or NaN must give exactly the settings of the end it acts as, and NaN acts as 0.
TEST (CircuitForKnob, BranchesMeetAndTheKnobIsClamped)
{
    EXPECT_NEAR (circuitForKnob (100.0 / 3.0, -24.0).r1, 2200000.0, 1e-6);
    // A nudge of 1e-9 past the split moves r1 by less than 0.01 ohm, so the law has no jump where
    // the branches meet.
    EXPECT_NEAR (circuitForKnob (100.0 / 3.0 + 1e-9, -24.0).r1, 2200000.0, 1e-2);

    struct Case
    {
        double knob, actsAs;
    };
    const Case cases[] { { -5, 0 }, { 150, 100 }, { std::numeric_limits<double>::quiet_NaN(), 0 } };

    for (const auto& c : cases)
    {
        const auto s = circuitForKnob (c.knob, -30.0);
        const auto t = circuitForKnob (c.actsAs, -30.0);
        EXPECT_EQ (s.r1, t.r1);
        EXPECT_EQ (s.attackResistance, t.attackResistance);
        EXPECT_EQ (s.releaseResistance, t.releaseResistance);
        EXPECT_EQ (s.circuitGainDb, t.circuitGainDb);
        EXPECT_EQ (s.makeupDb, t.makeupDb);
    }
}

// The table implies drive = clamp(-24 - level, -12, +12). At -40 dB the raw value of +16 clamps to
// +12, at -30 dB it is +6, and at -5 dB the raw -19 clamps to -12. The drive is then taken back
// out of the make-up.
TEST (CircuitForKnob, DriveBringsThePartToTheWorkingLevelWithinTwelveDb)
{
    struct Case
    {
        double levelDb, driveDb;
    };
    const Case cases[] { { -40, 12 }, { -36, 12 }, { -30, 6 }, { -24, 0 }, { -12, -12 }, { -5, -12 } };

    for (const auto& c : cases)
    {
        const auto s = circuitForKnob (50.0, c.levelDb);
        EXPECT_DOUBLE_EQ (s.driveDb, c.driveDb) << c.levelDb;
        EXPECT_DOUBLE_EQ (s.makeupDb, loudnessTableLookup (50.0, c.levelDb) - c.driveDb) << c.levelDb;
    }
}

// At knob 70 the attack resistance sits at its 220 ohm floor, so the attack conductance is exactly
// 1/220. The input gain is the product of circuit gain and drive gain.
TEST (KnobLaw, AppliedSettingsSetTheCircuitAndInputGain)
{
    auto engine = preparedEngine (44100, 70);
    const auto s = circuitForKnob (70, -24);

    EXPECT_DOUBLE_EQ (engine.sideChainGain, s.r1 / 10000 + 1);
    EXPECT_NEAR (engine.threshold, 18.8586, 1e-4);
    EXPECT_NEAR (engine.peakThreshold, 2.51188643150958 * engine.threshold, 1e-12);
    EXPECT_DOUBLE_EQ (engine.attackConductance, 1 / 220.0);
    EXPECT_DOUBLE_EQ (engine.releaseResistance, s.releaseResistance);
    EXPECT_NEAR (engine.circuitGain, std::pow (10.0, s.circuitGainDb / 20), 1e-12);
    EXPECT_NEAR (engine.inputGain, engine.circuitGain * engine.driveGain, 1e-12);
    EXPECT_EQ (engine.peakSlope, 10001.0);
}

// A glide from knob 0 to 100 at 48 kHz moves the knob linearly by 100/2400 per sample, so it lands
// after 2400 samples. At samples 1, 1200 and 2400 the threshold must match the law at that
// moment's knob and smoothed level.
TEST (KnobLaw, GlideReDerivesTheCircuitAtEverySample)
{
    auto engine = preparedEngine (48000, 0);
    engine.setKnob (100);

    // One-sample blocks of silence make the engine state readable after every single sample.
    float left[1] {}, right[1] {};
    float* io[] { left, right };

    for (int i = 1; i <= 2400; ++i)
    {
        engine.process (io, 2, 1);

        if (i == 1 || i == 1200 || i == 2400)
        {
            SCOPED_TRACE (i);
            EXPECT_NEAR (engine.knob, 100.0 * i / 2400, 1e-9);
            EXPECT_NEAR (engine.threshold, thresholdOf (circuitForKnob (engine.knob, engine.smoothedLevelDb)),
                         1e-9 * engine.threshold);
        }
    }

    EXPECT_EQ (engine.knob, 100.0);
    EXPECT_EQ (engine.glideRemaining, 0);
}

// After each block, a copy of the engine clears its sub-step state, runs followKnob at the knob
// just reached, and refreshes its sub-steps. Every listed value must then equal the gliding
// engine's own. This runs for the portable, wide and widest paths at several block sizes.
TEST (KnobLaw, GlideInBlocksOfAnySizeSetsTheCircuitAsFollowingTheKnobDoes)
{
    // The glide forms its circuit values several knob values ahead, on x86
    // eight at once (the widest path in one register); at the end of every
    // block they must be exactly those of followKnob and the sub-steps' own
    // refresh at the knob reached. Up across the split of the travel, back
    // down, and to the end.
    struct Case
    {
        const char* name;
        bool wide, widest;
        int blockSize;
    };
    const Case cases[] { { "portable1", false, false, 1 }, { "portable7", false, false, 7 }, { "portable512", false, false, 512 }, { "wide1", true, false, 1 }, { "wide3", true, false, 3 }, { "wide13", true, false, 13 }, { "wide512", true, false, 512 }, { "widest1", true, true, 1 }, { "widest7", true, true, 7 }, { "widest13", true, true, 13 }, { "widest512", true, true, 512 } };

    for (const auto& c : cases)
    {
        // Skips any path the running machine cannot execute.
        if ((c.wide && ! wideSimulationAvailable()) || (c.widest && ! widestSimulationAvailable()))
            continue;

        SCOPED_TRACE (c.name);
        auto engine = preparedEngine (48000, 10);
        engine.useWideSimulation = c.wide;
        engine.useWidestSimulation = c.widest;
        std::vector<float> left ((size_t) c.blockSize), right ((size_t) c.blockSize);
        float* io[] { left.data(), right.data() };

        // Each block starts a new leg once its start passes 0, 1800 or 3000. With 512-sample
        // blocks the starts are 0, 512, …, 1536, 2048, so target 20 first applies at 2048 and
        // target 100 at 3072.
        constexpr double targets[] { 90.0, 20.0, 100.0 };
        int leg = -1;

        for (int start = 0; start < 7200; start += c.blockSize)
        {
            // A new target at the first block from 0, 1800 and 3000 on.
            const auto nextLeg = start < 1800 ? 0 : start < 3000 ? 1
                                                                 : 2;

            if (nextLeg != leg)
                engine.setKnob (targets[leg = nextLeg]);

            // process works in place, so the buffers are refilled before every block.
            std::fill (left.begin(), left.end(), 0.25f);
            std::fill (right.begin(), right.end(), -0.1f);
            engine.process (io, 2, c.blockSize);

            // The sub-steps derive everything afresh from values they have
            // not seen.
            auto followed = engine;
            // Clearing subStep makes the copy rebuild every sub-step coefficient from scratch
            // rather than inherit the engine's.
            followed.subStep = {};
            followed.followKnob (engine.knob);
            double sub[2][4] {};
            // Called only so that the copy's subStep is refreshed at the reached knob. The samples
            // it writes into sub are never read.
            followed.compressSubSamples (sub, 2);

            const auto& a = engine.subStep;
            const auto& b = followed.subStep;
            const double pairs[][2] {
                { engine.sideChainGain, followed.sideChainGain },
                { engine.threshold, followed.threshold },
                { engine.peakThreshold, followed.peakThreshold },
                { engine.attackConductance, followed.attackConductance },
                { engine.releaseResistance, followed.releaseResistance },
                { engine.circuitGain, followed.circuitGain },
                { engine.inputGain, followed.inputGain },
                { a.network.charging.v1FromV1, b.network.charging.v1FromV1 },
                { a.network.charging.v1FromV2, b.network.charging.v1FromV2 },
                { a.network.charging.v1FromDrive, b.network.charging.v1FromDrive },
                { a.network.charging.v2FromV1, b.network.charging.v2FromV1 },
                { a.network.charging.v2FromV2, b.network.charging.v2FromV2 },
                { a.network.charging.v2FromDrive, b.network.charging.v2FromDrive },
                { a.network.idle.v1FromV1, b.network.idle.v1FromV1 },
                { a.network.idle.v2FromV2, b.network.idle.v2FromV2 },
                { a.knee.offset, b.knee.offset },
                { a.knee.curveGain, b.knee.curveGain },
                { a.peakKnee.top, b.peakKnee.top },
                { a.peakKnee.curveGain, b.peakKnee.curveGain },
            };

            // ASSERT stops at the first mismatch. The message's index counts down the pairs table,
            // so value 7 is the first charging coefficient.
            for (size_t i = 0; i < std::size (pairs); ++i)
                ASSERT_EQ (pairs[i][0], pairs[i][1]) << "value " << i << " at sample " << start + c.blockSize << ", knob " << engine.knob;
        }

        EXPECT_EQ (engine.knob, 100.0);
    }
}

// Both wide formers must produce every field of a run bit for bit as formGlideRun does. The runs
// include the split, the ends, values outside the range and NaN.
TEST (KnobGlide, WideRunsFormEveryEntryAsThePortableRun)
{
    // Every entry of a run, each in its own lane on the wide builds, to the
    // same bits as the portable build forms it: across the split of the
    // travel, at and beyond the ends, not a number, and arguments that send
    // the exponentials to the library.
    using Former = void (*) (GlideRun&, double) noexcept;
    struct Build
    {
        const char* name;
        Former form;
        bool available;
    };
    const Build builds[] { { "wide", formGlideRunWide, wideSimulationAvailable() },
                           { "widest", formGlideRunWidest, widestSimulationAvailable() } };

    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    // Each row's second half is its first reversed, so that every value
    // reaches a lane of each register.
    const double runs[][GlideRun::length] {
        { 30.0, 31.0, 32.0, 33.0, 100.0 / 3.0, 33.34, 34.0, 35.0, 35.0, 34.0, 33.34, 100.0 / 3.0, 33.0, 32.0, 31.0, 30.0 },
        { 99.2, 99.4, 99.6, 99.8, 100.0, 100.0, 100.0, 100.0, 100.0, 100.0, 100.0, 100.0, 99.8, 99.6, 99.4, 99.2 },
        { 0.0, 1e-9, 7.5, 50.0, 66.6, 99.9, 120.0, -5.0, -5.0, 120.0, 99.9, 66.6, 50.0, 7.5, 1e-9, 0.0 },
        { nan, 1e308, -1e308, 1e-300, 20.0, nan, 10.0, 45.0, 45.0, 10.0, nan, 20.0, 1e-300, -1e308, 1e308, nan },
    };
    // A quarter of the sample period, at 44.1 kHz and at 192 kHz.
    const double periods[] { 1.0 / (4.0 * 44100.0), 1.0 / (4.0 * 192000.0) };

    for (const auto& build : builds)
    {
        if (! build.available)
            continue;

        for (const auto period : periods)
            for (const auto& knobs : runs)
            {
                GlideRun portable, wide;

                for (int j = 0; j < GlideRun::length; ++j)
                {
                    portable.knob[j] = wide.knob[j] = knobs[j];
                    portable.period[j] = wide.period[j] = period;
                }

                // Both formers receive the same level in volts, taken from a freshly prepared
                // engine at knob 35.
                const auto levelVolts = preparedEngine (48000, 35).feedbackLevelVolts();
                formGlideRun (portable, levelVolts);
                build.form (wide, levelVolts);

                // The run is all doubles, field after field of one entry per
                // knob value.
                constexpr auto count = sizeof (GlideRun) / sizeof (double);
                static_assert (count * sizeof (double) == sizeof (GlideRun));
                // Comparing the raw 64-bit patterns makes a NaN match only a NaN with the same
                // bits, and keeps +0 and -0 distinct. A comparison of doubles would reject NaN
                // equal to NaN and would accept ±0 as equal.
                std::uint64_t a[count], b[count];
                std::memcpy (a, &portable, sizeof a);
                std::memcpy (b, &wide, sizeof b);

                // Entries are stored field after field, so i / length gives the field and i %
                // length gives the knob slot. For example, i = 17 with a length of 16 is field 1,
                // slot 1.
                for (size_t i = 0; i < count; ++i)
                    ASSERT_EQ (a[i], b[i]) << build.name << ": field " << i / GlideRun::length << ", knob " << knobs[i % GlideRun::length]
                                           << ", period " << period;
            }
    }
}

// followKnob must leave every circuit field exactly as applyCircuit(circuitForKnob(knob, level))
// does, with smoothedLevelDb set to that level beforehand. Both engines come from one copy, so
// they start identical.
TEST (KnobLaw, FollowingTheKnobSetsTheCircuitAsApplyingItsSettingsDoes)
{
    // Either side of the split of the travel (a knob of 33.3...), on it, at
    // the ends and beyond them, at part levels inside and outside the drive's
    // reach.
    const double knobs[] { 0.0, 1e-9, 7.5, 33.0, 100.0 / 3.0, 33.34, 50.0, 99.9, 100.0, 120.0, -5.0,
                           std::numeric_limits<double>::quiet_NaN() };
    const double levels[] { -24.0, -40.0, -17.25, 0.0 };

    for (const auto level : levels)
        for (const auto knob : knobs)
        {
            // This Message is gtest's builder for SCOPED_TRACE text, written out in full because
            // testing:: here names gtest's namespace.
            SCOPED_TRACE (testing::Message() << "knob " << knob << ", level " << level);
            auto followed = preparedEngine (48000, 80);
            followed.smoothedLevelDb = level;
            auto applied = followed;

            followed.followKnob (knob);
            applied.applyCircuit (circuitForKnob (knob, level));

            EXPECT_EQ (followed.sideChainGain, applied.sideChainGain);
            EXPECT_EQ (followed.threshold, applied.threshold);
            EXPECT_EQ (followed.peakThreshold, applied.peakThreshold);
            EXPECT_EQ (followed.peakSlope, applied.peakSlope);
            EXPECT_EQ (followed.attackConductance, applied.attackConductance);
            EXPECT_EQ (followed.releaseResistance, applied.releaseResistance);
            EXPECT_EQ (followed.circuitGain, applied.circuitGain);
            EXPECT_EQ (followed.driveDb, applied.driveDb);
            EXPECT_EQ (followed.driveGain, applied.driveGain);
            EXPECT_EQ (followed.inputGain, applied.inputGain);
            EXPECT_TRUE (followed.settingsChanged);

            // The make-up is the output-gain update's to set, as in a glide.
            followed.updateOutputGain();
            applied.updateOutputGain();
            EXPECT_EQ (followed.outputGainDb, applied.outputGainDb);
            EXPECT_EQ (followed.outputGain, applied.outputGain);
        }
}

// Each breakpoint record must hold the law's values at level -24 for its knob. A single
// stepSidechain over basePeriod must match the record's linear coefficients. With C1 at 3 V, a
// drive of 7 takes the charging branch and a drive of 1 takes the idle one.
TEST (Breakpoints, StepCoefficientsAreTheCircuitsOwnNetworkStepAtTheBaseRate)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        for (int i = 0; i < numBreakpoints; ++i)
        {
            SCOPED_TRACE (knobBreakpoints[i]);
            auto engine = preparedEngine (rate, knobBreakpoints[i]);
            const auto p = engine.breakpoints.record (i);
            const auto s = circuitForKnob (knobBreakpoints[i], -24);

            EXPECT_DOUBLE_EQ (p.sideChainGain, s.r1 / 10000 + 1);
            EXPECT_NEAR (p.threshold, engine.threshold, 1e-12 * p.threshold);
            EXPECT_NEAR (p.kneeWidth, 0.329 * p.threshold, 1e-12);
            EXPECT_NEAR (p.peakKneeWidth, 0.329 * p.peakThreshold, 1e-12);
            EXPECT_NEAR (p.circuitGain, engine.circuitGain, 1e-12 * p.circuitGain);
            // The output scale is the input gain times one plus the gain element's rest value.
            EXPECT_NEAR (p.outputScale, (1 + engine.gainElementRest) * p.inputGain, 1e-12);

            // Charging (drive above C1) and idle, one whole input sample.
            const double v1 = 3.0, v2 = 1.5;

            for (const auto drive : { 7.0, 1.0 })
            {
                const auto charging = drive > v1;
                auto c1 = v1, c2 = v2;
                engine.stepSidechain (drive, c1, c2, engine.attackConductance, engine.basePeriod);

                const auto expectedV1 = charging ? p.chargeV1V1 * v1 + p.chargeV1V2 * v2 + p.chargeV1U * drive
                                                 : p.idleV1V1 * v1 + p.idleV1V2 * v2;
                const auto expectedV2 = charging ? p.chargeV2V1 * v1 + p.chargeV2V2 * v2 + p.chargeV2U * drive
                                                 : p.idleV2V1 * v1 + p.idleV2V2 * v2;
                EXPECT_NEAR (c1, expectedV1, 1e-12);
                EXPECT_NEAR (c2, expectedV2, 1e-12);
            }
        }
    }
}

// A drive of +6 dB multiplies every record's input gain by 10^(6/20) ≈ 1.995 over its circuit
// gain.
TEST (Breakpoints, InputGainFollowsTheDrive)
{
    auto engine = preparedEngine (44100, 35);
    engine.setDrive (6.0);

    for (int i = 0; i < numBreakpoints; ++i)
    {
        const auto p = engine.breakpoints.record (i);
        EXPECT_NEAR (p.inputGain, p.circuitGain * std::pow (10.0, 6.0 / 20), 1e-12 * p.inputGain);
        EXPECT_NEAR (p.outputScale, (1 + engine.gainElementRest) * p.inputGain, 1e-12 * p.outputScale);
    }

    EXPECT_NEAR (engine.inputGain, engine.circuitGain * engine.driveGain, 1e-12);
}

// Whether the knob rests or glides, every record must carry the engine's current driveGain after
// every block, compared exactly. By the end the drive must have risen by more than half of its
// starting gain.
TEST (Breakpoints, RecordsFollowTheDriveAfterEveryBlock)
{
    // While the part level glides the drive moves on every sample; after
    // each block the breakpoint records must carry the drive the engine
    // ended the block with, whatever the block size and whether the knob
    // rests or glides.
    struct Case
    {
        int blockSize;
        bool knobMoves;
    };
    const Case cases[] { { 1, false }, { 37, false }, { 512, false }, { 29, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << c.blockSize << (c.knobMoves ? ", knob moving" : ""));
        auto engine = preparedEngine (48000, 35);
        const auto startDrive = engine.driveGain;
        std::vector<float> left ((size_t) c.blockSize), right ((size_t) c.blockSize);
        float* io[] { left.data(), right.data() };

        for (int start = 0; start < 12000; start += c.blockSize)
        {
            // A steady tone at -40 dB: the part level settles there and the
            // drive rises toward +12 dB.
            for (int i = 0; i < c.blockSize; ++i)
                left[(size_t) i] = right[(size_t) i] = (float) (0.01414 * std::sin (0.05 * (start + i)));

            if (c.knobMoves)
                engine.setKnob (35.0 + (start / 600) % 2 * 40.0);

            engine.process (io, 2, c.blockSize);

            for (int i = 0; i < numBreakpoints; ++i)
            {
                const auto p = engine.breakpoints.record (i);
                // Exact equality means each record has to be rebuilt with the same product the
                // engine forms.
                ASSERT_EQ (p.inputGain, p.circuitGain * engine.driveGain) << "breakpoint " << i << " after sample " << start + c.blockSize;
                ASSERT_EQ (p.outputScale, (1.0 + engine.gainElementRest) * p.inputGain) << "breakpoint " << i;
            }
        }

        EXPECT_GT (engine.driveGain, 1.5 * startDrive);
    }
}

// The simulated states are set to known ramps, so shifting from one knob to another must add the
// interpolated difference sim(to) - sim(from) to each live state.
TEST (SidechainShift, MovesTheLiveStatesByTheSimulatedDifference)
{
    auto engine = preparedEngine (44100, 35);

    for (int i = 0; i < numBreakpoints; ++i)
    {
        engine.breakpoints.simV1[i] = 0.1 * i;
        engine.breakpoints.simV2[i] = 0.01 * i * i;
        engine.breakpoints.simPeak[i] = 1.0 - 0.05 * i;
    }

    struct Case
    {
        double from, to, v1, v2, peak;
    };
    // The v1 ramp rises 0.1 per index. Its expected steps place 95 halfway between the last two
    // indices and 25 halfway between indices 2 and 3. For v2 at 25, that gives 0.01·(2² + 0.5·(3²
    // - 2²)) = 0.045.
    const Case cases[] {
        { 95, 100, 0.05, 0.5 * (1.0 - 0.81), -0.025 }, // within the last segment
        { 10, 10, 0.0, 0.0, 0.0 },
        { -20, 0, 0.0, 0.0, 0.0 }, // both clamp to 0
        { 0, 25, 0.25, 0.01 * (4 + 0.5 * 5), -0.125 },
        { 100, 200, 0.0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.from << " -> " << c.to);
        engine.sideChainV1 = 2.0;
        engine.sideChainV2 = 1.0;
        engine.peakStage = 0.5;
        engine.shiftSidechainForKnob (c.from, c.to);
        EXPECT_NEAR (engine.sideChainV1, 2.0 + c.v1, 1e-12);
        EXPECT_NEAR (engine.sideChainV2, 1.0 + c.v2, 1e-12);
        EXPECT_NEAR (engine.peakStage, 0.5 + c.peak, 1e-12);
    }

    // A shift below zero stops at zero.
    engine.sideChainV1 = 0.01;
    engine.peakStage = 0.01;
    engine.shiftSidechainForKnob (100, 0);
    EXPECT_EQ (engine.sideChainV1, 0.0);
    EXPECT_NEAR (engine.peakStage, 0.51, 1e-12);
}

// The segment of the previous value is remembered, so the expected shift is recomputed here from
// knobSegment for each value alone. The tables bend at every breakpoint, so a value read from the
// wrong segment shows up as an error.
TEST (SidechainShift, AWalkOfKnobValuesShiftsAsEachValuesOwnSegmentSays)
{
    // The shift keeps where the last knob value fell; a walk that steps
    // within segments, onto breakpoints, across them, out of range and
    // through NaN must shift as if every value were placed afresh. The
    // simulated states bend at each breakpoint, so a value read from the
    // wrong segment lands off them.
    auto engine = preparedEngine (44100, 35);

    // Fills every lane of the bank, not just numBreakpoints of them.
    for (int i = 0; i < BreakpointBank::lanes; ++i)
    {
        engine.breakpoints.simV1[i] = 0.3 * (i % 3) + 0.01 * i * i;
        engine.breakpoints.simV2[i] = 1.0 + (i % 2 == 0 ? 0.2 : -0.1) * i;
        engine.breakpoints.simPeak[i] = 2.0 - 0.05 * i * (i % 4);
    }

    // Linear interpolation within the value's own segment: the segment's start plus fraction times
    // the step to the next entry.
    const auto at = [] (const double* state, double knob) {
        const auto s = knobSegment (knob);
        return state[s.index] + s.fraction * (state[s.index + 1] - state[s.index]);
    };

    const double walk[] { 35, 37.5, 39.9, 40, 40.1, 55, 59.999, 61, 100, 120, 99.5, 91,
                          std::numeric_limits<double>::quiet_NaN(), 5, 0, -3, 10, 10.5, 29, 31, 29 };

    for (size_t n = 1; n < std::size (walk); ++n)
    {
        const auto from = walk[n - 1], to = walk[n];
        SCOPED_TRACE (testing::Message() << from << " -> " << to);
        // Resetting the states to 10 before each step makes every check measure one shift alone.
        engine.sideChainV1 = engine.sideChainV2 = engine.peakStage = 10.0;
        engine.shiftSidechainForKnob (from, to);

        const auto& b = engine.breakpoints;
        EXPECT_NEAR (engine.sideChainV1, 10.0 + (at (b.simV1, to) - at (b.simV1, from)), 1e-12);
        EXPECT_NEAR (engine.sideChainV2, 10.0 + (at (b.simV2, to) - at (b.simV2, from)), 1e-12);
        EXPECT_NEAR (engine.peakStage, 10.0 + (at (b.simPeak, to) - at (b.simPeak, from)), 1e-12);
    }
}
