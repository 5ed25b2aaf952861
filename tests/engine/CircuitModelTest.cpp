#include "engine/CompressorEngine.h"
#include "EngineSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vesk;
using namespace vesk::testing;

namespace
{
CompressorEngine preparedEngine (double knob, double sampleRate = 44100)
{
    CompressorEngine engine;
    engine.prepare (sampleRate, 2);
    engine.setKnob (knob);
    return engine;
}

double gainReductionDb (const CompressorEngine& e, double f)
{
    return 20 * std::log10 ((1 + f) / (1 + e.gainElementRest));
}
} // namespace

TEST (OutputShaper, IsUnityForSmallSignalsAtRestAndSquashesTheNegativeHalfMore)
{
    const auto engine = preparedEngine (35);
    const auto f0 = engine.gainElementRest;
    EXPECT_NEAR (f0, 0.5848931924611136, 1e-15);
    EXPECT_NEAR (engine.shaperK, 0.0502377286301916, 1e-15);

    struct Case
    {
        double x, y;
    };
    const Case cases[] { { 1e-6, 1e-6 }, { 0.5, 0.505103 }, { -0.5, -0.495098 }, { 1, 1.020842 }, { -1, -0.980762 } };

    for (const auto& c : cases)
        EXPECT_NEAR (engine.shapeOutput (c.x, f0), c.y, 1e-6) << c.x;
}

TEST (OutputShaper, BranchesMeetWithEqualValueAndSlope)
{
    const auto engine = preparedEngine (35);
    const auto k = engine.shaperK;

    for (const auto f : { engine.gainElementRest, 2.0, 18.0 })
    {
        SCOPED_TRACE (f);
        const auto w = f / (2 * k) + f * f / (4 * k);
        EXPECT_NEAR (engine.shapeOutput (w, f), (1 + engine.gainElementRest) * f / (2 * k), 1e-9 * w);

        const auto h = 1e-7 * w;
        const auto below = (engine.shapeOutput (w, f) - engine.shapeOutput (w - h, f)) / h;
        const auto above = (engine.shapeOutput (w + h, f) - engine.shapeOutput (w, f)) / h;
        EXPECT_NEAR (below, above, 1e-3 * above);
    }

    const auto w0 = engine.gainElementRest / (2 * k) + engine.gainElementRest * engine.gainElementRest / (4 * k);
    EXPECT_NEAR (w0, 7.52366, 1e-5);
}

TEST (GainElement, FollowsTheGainLawOfTheControlVoltage)
{
    struct Case
    {
        double volts, f, reductionDb;
    };
    const Case cases[] {
        { 0, 0.58489, 0 },
        { 0.958, 1.16979, 2.728 },
        { 5, 3.96688, 9.922 },
        { 10, 7.64590, 14.736 },
        { 24, 18.47656, 21.790 },
        { 48, 37.93954, 27.808 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.volts);
        auto engine = preparedEngine (35);

        // Both capacitors at the same voltage and no release path: the
        // control voltage stays put for the step.
        engine.releaseResistance = 1e300;
        engine.sideChainV1 = engine.sideChainV2 = c.volts;
        const auto f = engine.computeGainElement (0.0);

        EXPECT_NEAR (f, c.f, 1e-5);
        EXPECT_NEAR (gainReductionDb (engine, f), c.reductionDb, 1e-3);
    }
}

TEST (GainElement, KneeAndDiodeGateTheCharge)
{
    auto engine = preparedEngine (35);
    const auto t = engine.threshold;

    struct Case
    {
        double v, drive;
    };
    const Case cases[] { { 0.5 * t, 0 }, { t - 0.329 * t, 0 }, { t, 0.08225 * t }, { t + 0.329 * t, 0.329 * t }, { 2 * t, t } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.v / t);
        engine.sideChainV1 = engine.sideChainV2 = engine.peakStage = 0;
        engine.computeGainElement (c.v * 0.1);

        double v1 = 0, v2 = 0;
        engine.stepSidechain (std::min (24.0, c.drive * engine.sideChainGain), v1, v2, engine.attackConductance, engine.subPeriod);
        EXPECT_NEAR (engine.sideChainV1, v1, 1e-12);
        EXPECT_NEAR (engine.sideChainV2, v2, 1e-12);
    }

    // A drive equal to C1's voltage does not charge it: the step is the idle one.
    double a1 = 2, a2 = 1, b1 = 2, b2 = 1;
    engine.stepSidechain (2.0, a1, a2, engine.attackConductance, engine.subPeriod);
    engine.stepSidechain (0.0, b1, b2, engine.attackConductance, engine.subPeriod);
    EXPECT_EQ (a1, b1);
    EXPECT_EQ (a2, b2);
    EXPECT_LT (a1, 2.0);
}

TEST (GainElement, DriveAndPeakStageAreCappedSoReductionStaysBelow27Point8Db)
{
    auto engine = preparedEngine (100);
    double f = 0;

    for (int i = 0; i < 400000; ++i)
        f = engine.computeGainElement (1000.0);

    EXPECT_LE (engine.sideChainV1, 24.0);
    EXPECT_LE (engine.peakStage, 24.0);
    EXPECT_GT (gainReductionDb (engine, f), 20.0);
    EXPECT_LT (gainReductionDb (engine, f), 27.808);
}

TEST (Circuit, SilenceAfterHeavyCompressionGivesExactZero)
{
    // The slow half of the side chain (C2 through the coupling and release
    // resistors) takes about a minute to fall from full charge to the flush
    // level; the output reaches zero long before that.
    auto engine = preparedEngine (100, 44100);
    auto signal = drumLoop (44100, 2.0, 0.0);
    signal.resize (signal.size() + 44100 * 75, 0.0f);

    const auto out = render (engine, signal);
    EXPECT_GT (engine.partSeconds, 0.0);

    for (size_t i = out.left.size() - 44100; i < out.left.size(); ++i)
    {
        ASSERT_EQ (out.left[i], 0.0f) << i;
        ASSERT_EQ (out.right[i], 0.0f) << i;
    }

    EXPECT_EQ (engine.sideChainV1, 0.0);
    EXPECT_EQ (engine.sideChainV2, 0.0);
    EXPECT_EQ (engine.peakStage, 0.0);
    EXPECT_EQ (engine.blockMaxGrDb, 0.0f);
}

TEST (Circuit, StereoLinkCompressesTheQuietChannelWithTheLoudOne)
{
    // The right channel is the left 40 dB down: alone it would sit far below
    // the threshold, linked it takes the left channel's gain reduction.
    auto engine = preparedEngine (70, 48000);
    const auto in = sine (48000, 3.0, 220.0, -10.0);
    const auto out = render (engine, in, 1.0, 0.01);

    const auto from = in.size() - 48000;
    double leftIn = 0, leftOut = 0, rightOut = 0;

    for (size_t i = from; i < in.size(); ++i)
    {
        leftIn += (double) in[i] * in[i];
        leftOut += (double) out.left[i] * out.left[i];
        rightOut += (double) out.right[i] * out.right[i];
    }

    const auto leftGainDb = powerDb (leftOut / leftIn);
    const auto rightGainDb = powerDb (rightOut / (leftIn * 1e-4));
    EXPECT_GT (engine.blockMaxGrDb, 6.0f);
    EXPECT_NEAR (rightGainDb, leftGainDb, 1.0);

    // Unlinked, the quiet channel would pass at the circuit's small-signal
    // gain, with no reduction at all.
    const auto restGainDb = 20 * std::log10 (engine.inputGain * engine.outputGain);
    EXPECT_LT (rightGainDb, restGainDb - 6.0);
}

TEST (Circuit, EachStereoChannelIsShapedAsAMonoChannelWouldBe)
{
    // The stereo sub-steps shape both channels together. Two equal channels
    // must come out as one channel alone does, to the bit, and swapping the
    // channels must swap what comes out, in either build of the sub-steps.
    struct Case
    {
        double v1, level, x, other;
    };
    const Case cases[] {
        { 0.0, 0.0, 0.01, -0.02 },
        { 0.3, 0.9, 0.8, -1.3 },
        { 2.0, 1.2, -1.1, 0.4 },
        { 6.0, 0.05, 2.5, -2.5 },
    };
    std::vector<bool> builds { false };

    if (CompressorEngine::fusedSubStepsAvailable())
        builds.push_back (true);

    for (const bool fused : builds)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << (fused ? "fused" : "portable") << ", x " << c.x << ", other " << c.other);
            auto engine = preparedEngine (70, 48000);
            engine.useFusedSubSteps = fused;
            engine.sideChainV1 = c.v1;
            engine.feedbackLevel[0] = engine.feedbackLevel[1] = c.level;

            const auto run = [&] (double first, double second, int channels, double (&out)[2][4]) {
                auto e = engine;

                for (int k = 0; k < 4; ++k)
                {
                    out[0][k] = first * (1.0 - 0.3 * k);
                    out[1][k] = second * (1.0 - 0.3 * k);
                }

                e.compressSubSamples (out, channels);
            };

            double mono[2][4], equal[2][4], pair[2][4], swapped[2][4];
            run (c.x, 0.0, 1, mono);
            run (c.x, c.x, 2, equal);
            run (c.x, c.other, 2, pair);
            run (c.other, c.x, 2, swapped);

            for (int k = 0; k < 4; ++k)
            {
                EXPECT_EQ (equal[0][k], mono[0][k]) << k;
                EXPECT_EQ (equal[1][k], mono[0][k]) << k;
                EXPECT_EQ (pair[0][k], swapped[1][k]) << k;
                EXPECT_EQ (pair[1][k], swapped[0][k]) << k;
            }
        }
}

TEST (Circuit, LinkedSideChainHearsWhicheverChannelIsLouder)
{
    // The linked side chain follows the larger of the two channels' levels.
    // A channel that is a quieter copy of the other, or silent, on either
    // side, leaves the element exactly where two equal loud channels put it,
    // and the loud channel comes out the same, in either build.
    struct Case
    {
        double left, right;
    };
    const Case cases[] { { 1.0, 0.3 }, { 0.3, 1.0 }, { 1.0, 0.0 }, { 0.0, 1.0 }, { -0.5, 1.0 } };
    std::vector<bool> builds { false };

    if (CompressorEngine::fusedSubStepsAvailable())
        builds.push_back (true);

    for (const bool fused : builds)
    {
        auto engine = preparedEngine (70, 48000);
        engine.useFusedSubSteps = fused;

        // A 220 Hz tone at the sub-steps' rate, loud enough to compress.
        const auto run = [&] (double leftGain, double rightGain, std::vector<double>& elements, std::vector<double>& loud) {
            auto e = engine;
            const auto louder = std::abs (leftGain) < std::abs (rightGain) ? 1 : 0;
            double peakF = 0.0;

            for (int n = 0; n < 4000; ++n)
            {
                double sub[2][4];

                for (int k = 0; k < 4; ++k)
                {
                    const auto x = 2.0 * std::sin (twoPi * 220.0 * (4 * n + k) / (4 * 48000.0));
                    sub[0][k] = leftGain * x;
                    sub[1][k] = rightGain * x;
                }

                elements.push_back (e.compressSubSamples (sub, 2));
                peakF = std::max (peakF, elements.back());
                loud.insert (loud.end(), std::begin (sub[louder]), std::end (sub[louder]));
            }

            return gainReductionDb (e, peakF);
        };

        std::vector<double> expectedElements, expectedLoud;
        ASSERT_GT (run (1.0, 1.0, expectedElements, expectedLoud), 3.0) << "the tone must be compressed";

        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << (fused ? "fused" : "portable") << ", left " << c.left << ", right " << c.right);
            std::vector<double> elements, loud;
            run (c.left, c.right, elements, loud);
            EXPECT_EQ (elements, expectedElements);
            EXPECT_EQ (loud, expectedLoud);
        }
    }
}

TEST (Circuit, FusedAndPortableSubStepsGiveTheSameSound)
{
    if (! CompressorEngine::fusedSubStepsAvailable())
        GTEST_SKIP() << "no AVX2 and FMA here";

    // One input sample's four sub-steps from the same charged state, across
    // the knee, the diode's switch and both branches of the shaper, in stereo
    // and in mono.
    struct Case
    {
        double v1, v2, peak, level, x;
        int channels;
    };
    const Case cases[] {
        { 0.0, 0.0, 0.0, 0.0, 0.01, 2 },
        { 0.3, 0.2, 0.0, 0.9, 0.8, 2 },
        { 2.0, 1.5, 0.4, 1.2, -1.1, 2 },
        { 6.0, 6.0, 3.0, 0.05, 0.3, 2 },
        { 0.5, 0.7, 0.1, 2.5, -2.0, 1 },
        { 24.0, 20.0, 8.0, 3.0, 1.5, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "V1 " << c.v1 << ", x " << c.x << ", channels " << c.channels);
        auto fused = preparedEngine (70, 48000);
        fused.sideChainV1 = c.v1;
        fused.sideChainV2 = c.v2;
        fused.peakStage = c.peak;
        fused.feedbackLevel[0] = c.level;
        fused.feedbackLevel[1] = 0.5 * c.level;
        auto portable = fused;
        fused.useFusedSubSteps = true;
        portable.useFusedSubSteps = false;

        double a[2][4], b[2][4];

        for (int k = 0; k < 4; ++k)
        {
            a[0][k] = b[0][k] = c.x * (1.0 - 0.3 * k);
            a[1][k] = b[1][k] = -0.7 * c.x * (1.0 + 0.2 * k);
        }

        const auto fa = fused.compressSubSamples (a, c.channels);
        const auto fb = portable.compressSubSamples (b, c.channels);

        EXPECT_NEAR (fa, fb, 1e-12 * fb);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR (a[ch][k], b[ch][k], 1e-12 * std::abs (b[ch][k])) << ch << " " << k;

        EXPECT_NEAR (fused.sideChainV1, portable.sideChainV1, 1e-12 * portable.sideChainV1 + 1e-300);
        EXPECT_NEAR (fused.sideChainV2, portable.sideChainV2, 1e-12 * portable.sideChainV2 + 1e-300);
        EXPECT_NEAR (fused.peakStage, portable.peakStage, 1e-12 * portable.peakStage + 1e-300);
    }

    // Seconds of drums, hard compressed: rounding moves a diode switch by a
    // sub-sample here and there, far below anything audible.
    auto fused = preparedEngine (85, 48000);
    auto portable = preparedEngine (85, 48000);
    fused.useFusedSubSteps = true;
    portable.useFusedSubSteps = false;

    const auto in = drumLoop (48000, 4.0);
    const auto a = render (fused, in, 1.0, 0.3);
    const auto b = render (portable, in, 1.0, 0.3);
    double worst = 0.0;

    for (size_t i = 0; i < in.size(); ++i)
    {
        worst = std::max (worst, (double) std::abs (a.left[i] - b.left[i]));
        worst = std::max (worst, (double) std::abs (a.right[i] - b.right[i]));
    }

    EXPECT_LT (worst, 1e-6);
    EXPECT_GT (fused.blockMaxGrDb, 6.0f);
}
