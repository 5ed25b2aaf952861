// The engine's frame: rate constants, the knob glide, the 4x oversampler,
// the bypass delay ring and the handling of empty or broken blocks.
#include "EngineSignals.h"
#include "engine/CompressorEngine.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

using vesk::CompressorEngine;

namespace
{
/** A small multi-channel block the engine can process in place. */
struct Block
{
    // The pointer table is filled only after every channel vector is sized, so the pointers stay
    // valid for the Block's life.
    Block (int numChannels, int numSamples)
        : data ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f))
    {
        for (auto& channel : data)
            pointers.push_back (channel.data());
    }

    // The engine's process and delay calls take this table of per-channel pointers and write in
    // place.
    float* const* io() { return pointers.data(); }
    int numChannels() const { return (int) data.size(); }
    int numSamples() const { return (int) data[0].size(); }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// A NaN used both as a sample rate for prepare and as a knob value for setKnob.
constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
}

// One prepare call's inputs and the rate, channel count and glide length it must settle on.
struct PrepareCase
{
    const char* name;
    double sampleRate;
    int channels;
    double expectedRate;
    int expectedChannels;
    int expectedGlide;

    // Gives failing parameterised cases their name instead of a byte dump.
    friend void PrintTo (const PrepareCase& c, std::ostream* os) { *os << c.name; }
};

class EnginePrepare : public ::testing::TestWithParam<PrepareCase>
{};

// The sub-step period is a quarter of a sample, for the 4x oversampler. The glide lasts rate/20
// samples (50 ms). The DC blocker's pole is exp(-10π/rate), one for 5 Hz. The ring has 14 slots at
// any channel count.
TEST_P (EnginePrepare, SetsRateConstantsAndRing)
{
    const auto& c = GetParam();
    CompressorEngine engine;
    engine.prepare (c.sampleRate, c.channels);

    EXPECT_EQ (engine.sampleRate, c.expectedRate);
    EXPECT_EQ (engine.numChannels, c.expectedChannels);
    EXPECT_EQ (engine.subPeriod, 1.0 / (4.0 * c.expectedRate));
    EXPECT_EQ (engine.glideLength, c.expectedGlide);
    EXPECT_EQ (engine.dcBlockerCoeff, std::exp (-31.41592653589793 / c.expectedRate));
    EXPECT_EQ (engine.delayRing.size(), 14u);
}

// A zero, negative, NaN or infinite rate falls back to 44100 Hz. Zero channels become one, and six
// become two.
INSTANTIATE_TEST_SUITE_P (Rates, EnginePrepare, ::testing::Values (PrepareCase { "Stereo44100", 44100.0, 2, 44100.0, 2, 2205 }, PrepareCase { "NoRateNoChannels", 0.0, 0, 44100.0, 1, 2205 }, PrepareCase { "SixChannels48000", 48000.0, 6, 48000.0, 2, 2400 }, PrepareCase { "Mono96000", 96000.0, 1, 96000.0, 1, 4800 }, PrepareCase { "NegativeRate", -1.0, 2, 44100.0, 2, 2205 }, PrepareCase { "NotANumberRate", notANumber, 2, 44100.0, 2, 2205 }, PrepareCase { "InfiniteRate", std::numeric_limits<double>::infinity(), 2, 44100.0, 2, 2205 }), ByCaseName {});

TEST (EngineFrame, DcBlockerPoleAt44100)
{
    CompressorEngine engine;
    engine.prepare (44100.0, 2);
    // exp(-10π/44100) = exp(-0.000712379) ≈ 0.99928787.
    EXPECT_DOUBLE_EQ (engine.dcBlockerCoeff, 0.9992878743953528);
}

//==============================================================================
TEST (KnobGlide, FirstSetKnobJumpsThenGlidesLinearlyToTheTarget)
{
    CompressorEngine engine;
    engine.prepare (44100.0, 2);

    // With no knob set yet, the value jumps straight to the target and no glide starts.
    engine.setKnob (70.0);
    EXPECT_EQ (engine.knob, 70.0);
    EXPECT_EQ (engine.glideRemaining, 0);

    // A later target starts a glide of glideLength samples, stepping by (0 - 70)/2205 each sample.
    engine.setKnob (0.0);
    EXPECT_EQ (engine.glideRemaining, 2205);
    EXPECT_DOUBLE_EQ (engine.knobStep, -70.0 / 2205.0);

    // Processing 2204 samples leaves one step to go, with the knob at 70 - 2204·70/2205 = 70/2205.
    Block block (2, 2204);
    engine.process (block.io(), 2, block.numSamples());
    EXPECT_EQ (engine.glideRemaining, 1);
    EXPECT_NEAR (engine.knob, 70.0 / 2205.0, 1e-9);

    // The same target again changes nothing.
    engine.setKnob (0.0);
    // A repeated target keeps the running glide rather than restarting it.
    EXPECT_EQ (engine.glideRemaining, 1);

    Block last (2, 1);
    engine.process (last.io(), 2, 1);
    // The last step must land on the target exactly, which summing 2205 rounded steps need not do.
    EXPECT_EQ (engine.knob, 0.0);
    EXPECT_EQ (engine.glideRemaining, 0);
}

// After 1000 of 2400 glide samples the knob is mid-way. A new target starts a full 2400-sample
// glide from that value, not from the old target.
TEST (KnobGlide, NewTargetRestartsAFullGlideFromTheCurrentValue)
{
    CompressorEngine engine;
    engine.prepare (48000.0, 2);
    engine.setKnob (70.0);
    engine.setKnob (0.0);

    Block block (2, 1000);
    engine.process (block.io(), 2, block.numSamples());
    const auto knobNow = engine.knob;

    engine.setKnob (50.0);
    EXPECT_EQ (engine.glideRemaining, 2400);
    EXPECT_DOUBLE_EQ (engine.knobStep, (50.0 - knobNow) / 2400.0);
}

TEST (KnobGlide, SoundsTheSameInBlocksOfOneSampleAndOfMany)
{
    // The glide moves the circuit within a block; one sample at a time, every
    // sample starts a block. Both must give the very same output.
    const auto drums = vesk::testing::drumLoop (48000.0, 0.5);
    // Index 0 holds the left output rendered in one-sample blocks, index 1 the same rendered in
    // 512-sample blocks.
    std::vector<float> outputs[2];

    for (const int blockSize : { 1, 512 })
    {
        CompressorEngine engine;
        engine.prepare (48000.0, 2);
        engine.setKnob (20.0);

        std::vector<float> left (drums), right (drums);

        // The last block is cut to the samples that remain. Both runs set new knob targets at the
        // same sample positions, 1024 and 3072. The second change comes before the first
        // 2400-sample glide ends at 3424.
        for (size_t start = 0; start < drums.size(); start += (size_t) blockSize)
        {
            // Sweeps up, then back down before the first glide ends.
            if (start == 1024)
                engine.setKnob (90.0);
            else if (start == 3072)
                engine.setKnob (40.0);

            float* io[] { left.data() + start, right.data() + start };
            engine.process (io, 2, (int) std::min ((size_t) blockSize, drums.size() - start));
        }

        outputs[blockSize == 1 ? 0 : 1] = left;
    }

    EXPECT_TRUE (outputs[0] == outputs[1]);
}

// Knob values are clamped to 0 through 100, so -5 reads 0 and 150 becomes a target of 100.
TEST (KnobGlide, OutOfRangeValuesClampAndResetEndsAGlide)
{
    CompressorEngine engine;
    engine.prepare (44100.0, 2);
    engine.setKnob (-5.0);
    EXPECT_EQ (engine.knob, 0.0);
    engine.setKnob (150.0);
    EXPECT_EQ (engine.knobTarget, 100.0);

    // reset puts the knob on its target, ends any glide and clears knobSet. The next setKnob then
    // jumps, as 20 does below.
    engine.reset();
    EXPECT_EQ (engine.knob, 100.0);
    EXPECT_EQ (engine.glideRemaining, 0);
    EXPECT_FALSE (engine.knobSet);

    engine.setKnob (20.0);
    EXPECT_EQ (engine.knob, 20.0);

    // A NaN keeps the last valid knob and starts no glide.
    engine.setKnob (notANumber);
    EXPECT_EQ (engine.knobTarget, 20.0);
    EXPECT_EQ (engine.glideRemaining, 0);
}

//==============================================================================
TEST (Oversampler, UpThenDownIsAUnityGainImpulseResponsePeakingAtSampleSeven)
{
    // Drives the static up- and downsamplers directly on one channel's state, with the rest of the
    // engine left out.
    CompressorEngine::ChannelState state;
    state.reset();

    std::vector<double> response;

    // A unit impulse goes in at sample 0. A peak at output sample 7 puts the chain's delay there,
    // and a sum of 1 means unity gain at DC.
    for (int i = 0; i < 2048; ++i)
    {
        double sub[4];
        CompressorEngine::upsample (state, i == 0 ? 1.0 : 0.0, sub);
        response.push_back (CompressorEngine::downsample (state, sub));
    }

    const auto peak = std::max_element (response.begin(), response.end(),
                                        [] (double a, double b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ (peak - response.begin(), 7);
    EXPECT_NEAR (std::accumulate (response.begin(), response.end(), 0.0), 1.0, 1e-9);
}

TEST (Oversampler, FrameIsFlatAcrossTheBandWithTheCircuitAtRest)
{
    struct Case
    {
        double hz;
        double expectedDb;
        double toleranceDb;
    };
    // The 20 Hz loss matches the 5 Hz DC blocker alone: 20/√(20² + 5²) ≈ 0.970, about -0.26 dB. At
    // 20 kHz the blocker costs almost nothing, so the -0.08 dB there comes from the up- and
    // downsampling.
    const Case cases[] { { 1000.0, 0.0, 0.01 }, { 100.0, 0.0, 0.01 }, { 18000.0, 0.0, 0.01 }, { 20.0, -0.26, 0.03 }, { 20000.0, -0.08, 0.03 } };

    for (const auto& c : cases)
    {
        CompressorEngine::ChannelState state;
        state.reset();
        const auto pole = std::exp (-31.41592653589793 / 44100.0);
        double dcIn = 0.0, dcOut = 0.0, peak = 0.0;
        const int length = 44100 * 2;

        for (int i = 0; i < length; ++i)
        {
            double sub[4];
            CompressorEngine::upsample (state, std::sin (2.0 * M_PI * c.hz * i / 44100.0), sub);
            const auto y = CompressorEngine::downsample (state, sub);
            // A one-pole DC blocker with the engine's pole: output = pole·previous output + (input
            // - previous input).
            const auto d = pole * dcOut + (y - dcIn);
            dcIn = y;
            dcOut = d;

            // Only the second second is measured, once the filters' start-up transients have
            // passed.
            if (i > length / 2)
                peak = std::max (peak, std::abs (d));
        }

        EXPECT_NEAR (20.0 * std::log10 (peak), c.expectedDb, c.toleranceDb) << c.hz << " Hz";
    }
}

// The wide and portable oversamplers must give bit-identical output. Fused sub-steps are off in
// both, so the oversampler is the only difference.
TEST (Oversampler, WideBuildGivesTheSameBitsInEveryBlockSizeAndChannelLayout)
{
    if (! CompressorEngine::wideOversamplerAvailable())
        GTEST_SKIP() << "no AVX2 on this processor or in this build";

    // Drums through a knob swept on every block, so that the glide and the
    // block boundaries fall everywhere in the oversampler's history; the
    // right channel differs from the left so that a mixed-up lane shows.
    struct Case
    {
        int engineChannels, ioChannels, blockSize;
    };
    // Odd block sizes and blocks with more or fewer channels than the engine was prepared for all
    // must match.
    const Case cases[] { { 2, 2, 512 }, { 2, 2, 1 }, { 2, 2, 7 }, { 2, 1, 33 }, { 1, 1, 13 }, { 1, 2, 64 } };
    const auto drums = vesk::testing::drumLoop (48000.0, 0.5);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.engineChannels << " channels, " << c.ioChannels << " in the blocks, blocks of " << c.blockSize);
        CompressorEngine wide, portable;

        for (auto* e : { &wide, &portable })
        {
            e->prepare (48000.0, c.engineChannels);
            // Switching fused sub-steps off in both engines means only the oversampler choice
            // differs between them.
            e->useFusedSubSteps = false;
            e->setKnob (20.0);
        }

        wide.useWideOversampler = true;
        portable.useWideOversampler = false;
        int block = 0;

        for (size_t start = 0; start < drums.size(); start += (size_t) c.blockSize, ++block)
        {
            // The last block may be shorter than the block size.
            const auto length = (int) std::min ((size_t) c.blockSize, drums.size() - start);
            Block a (c.ioChannels, length), b (c.ioChannels, length);

            for (int ch = 0; ch < c.ioChannels; ++ch)
                for (int i = 0; i < length; ++i)
                    a.data[(size_t) ch][(size_t) i] = b.data[(size_t) ch][(size_t) i] =
                        drums[start + (size_t) i] * (ch == 0 ? 1.0f : -0.6f);

            // The knob alternates between 20 and 80 every 256 samples. Most blocks pass the
            // current target again, which does not restart the glide.
            const auto knob = 20.0 + 60.0 * (double) ((start / 256) % 2);
            wide.setKnob (knob);
            portable.setKnob (knob);
            wide.process (a.io(), c.ioChannels, length);
            portable.process (b.io(), c.ioChannels, length);

            for (int ch = 0; ch < c.ioChannels; ++ch)
                ASSERT_EQ (a.data[(size_t) ch], b.data[(size_t) ch]) << "block " << block << ", channel " << ch;
        }
    }
}

TEST (Oversampler, WideBuildFindsTheCalibratorsPeakInEitherChannel)
{
    if (! CompressorEngine::wideOversamplerAvailable())
        GTEST_SKIP() << "no AVX2 on this processor or in this build";

    // The calibrator hears the largest sub-sample of both channels. Each
    // channel in turn carries the louder hits, the other a quiet, shifted
    // copy; the simulations the peak drives, and so the sound, must be the
    // portable build's to the bit.
    const auto drums = vesk::testing::drumLoop (48000.0, 1.0);

    for (const auto louder : { 0, 1 })
    {
        SCOPED_TRACE (::testing::Message() << "channel " << louder << " louder");
        CompressorEngine wide, portable;

        for (auto* e : { &wide, &portable })
        {
            e->prepare (48000.0, 2);
            e->useFusedSubSteps = false;
            e->setKnob (60.0);
        }

        wide.useWideOversampler = true;
        portable.useWideOversampler = false;
        // Only whole 96-sample blocks are run, and any trailing remainder is dropped.
        constexpr int blockSize = 96;

        for (size_t start = 0; start + blockSize <= drums.size(); start += blockSize)
        {
            Block a (2, blockSize), b (2, blockSize);

            for (int i = 0; i < blockSize; ++i)
            {
                const auto n = start + (size_t) i;
                // The louder channel carries the drums. The other carries 0.3 times the drums
                // shifted 5000 samples, wrapping at the end.
                a.data[(size_t) louder][(size_t) i] = b.data[(size_t) louder][(size_t) i] = drums[n];
                a.data[(size_t) (1 - louder)][(size_t) i] = b.data[(size_t) (1 - louder)][(size_t) i] =
                    0.3f * drums[(n + 5000) % drums.size()];
            }

            wide.process (a.io(), 2, blockSize);
            portable.process (b.io(), 2, blockSize);

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (a.data[(size_t) ch], b.data[(size_t) ch]) << "from sample " << start << ", channel " << ch;

            // Both the audio and the simulated output at every breakpoint must match, since the
            // peak the calibrator hears drives those simulations.
            for (int i = 0; i < vesk::numBreakpoints; ++i)
                ASSERT_EQ (wide.breakpoints.simOutput[i], portable.breakpoints.simOutput[i]) << "from sample " << start << ", breakpoint " << i;
        }
    }
}

//==============================================================================
TEST (BypassRing, AnImpulseComesOutSixSamplesLaterUnchanged)
{
    CompressorEngine engine;
    engine.prepare (44100.0, 2);

    Block block (2, 16);
    block.data[0][0] = 0.75f;
    block.data[1][0] = -0.25f;
    // Each channel is delayed six samples on its own path, with no gain or mixing, so the impulse
    // reappears at index 6 in both channels.
    engine.processDelayOnly (block.io(), 2, block.numSamples());

    for (int i = 0; i < block.numSamples(); ++i)
    {
        EXPECT_EQ (block.data[0][(size_t) i], i == 6 ? 0.75f : 0.0f) << i;
        EXPECT_EQ (block.data[1][(size_t) i], i == 6 ? -0.25f : 0.0f) << i;
    }
}

TEST (BypassRing, DoesNothingBeforePrepareOrWithoutSamples)
{
    CompressorEngine engine;
    Block block (2, 4);
    block.data[0][0] = 1.0f;

    // Before prepare, neither delay call touches the samples.
    engine.processDelayOnly (block.io(), 2, 4);
    engine.feedDelayRing (block.io(), 2, 4);
    EXPECT_EQ (block.data[0][0], 1.0f);

    engine.prepare (44100.0, 2);
    // After prepare, null channels or a zero-length block leave the write position where it was.
    engine.processDelayOnly (nullptr, 2, 4);
    engine.processDelayOnly (block.io(), 2, 0);
    EXPECT_EQ (engine.delayWritePos, 0);
}

TEST (BypassRing, MonoEngineUsesOnlyTheFirstSevenSlots)
{
    CompressorEngine engine;
    engine.prepare (96000.0, 1);

    // The 14-slot ring gives a mono engine slots 0 to 6. Five samples fill only those slots and
    // move the write position on by five.
    Block block (1, 5);
    std::fill (block.data[0].begin(), block.data[0].end(), 0.5f);
    engine.feedDelayRing (block.io(), 1, 5);

    for (size_t slot = 7; slot < 14; ++slot)
        EXPECT_EQ (engine.delayRing[slot], 0.0f);

    EXPECT_EQ (engine.delayWritePos, 5);
}

//==============================================================================
TEST (EngineProcess, EmptyOrChannelLessBlocksChangeNothing)
{
    CompressorEngine engine;
    engine.prepare (44100.0, 2);
    engine.setKnob (35.0);
    // A non-zero meter value shows whether an empty call resets it.
    engine.blockMaxGrDb = 3.5f;

    Block block (2, 8);
    block.data[0][0] = 1.0f;

    // Zero samples, zero channels and null channels must each leave the audio, the reduction meter
    // and the window count unchanged.
    engine.process (block.io(), 2, 0);
    engine.process (block.io(), 0, 8);
    engine.process (nullptr, 2, 8);

    EXPECT_EQ (block.data[0][0], 1.0f);
    EXPECT_EQ (engine.blockMaxGrDb, 3.5f);
    EXPECT_EQ (engine.windowCount, 0);
}

TEST (EngineProcess, SilenceAfterAudioDecaysToExactZero)
{
    CompressorEngine engine;
    engine.prepare (44100.0, 2);
    engine.setKnob (50.0);

    Block block (2, 4410);

    // A tenth of a second of 0.5 sine in both channels charges the circuit before the silence.
    for (int i = 0; i < block.numSamples(); ++i)
        block.data[0][(size_t) i] = block.data[1][(size_t) i] = 0.5f * (float) std::sin (0.07 * i);

    engine.process (block.io(), 2, block.numSamples());

    // Ten seconds of silence: the 1e-30 flush ends every decay at true zero.
    Block silence (2, 44100);

    for (int second = 0; second < 10; ++second)
    {
        for (auto& channel : silence.data)
            std::fill (channel.begin(), channel.end(), 0.0f);

        engine.process (silence.io(), 2, silence.numSamples());
    }

    // Only the last second of silence is checked, after nine seconds for every decay to reach
    // zero.
    for (const auto& channel : silence.data)
        for (auto sample : channel)
            ASSERT_EQ (sample, 0.0f);
}

TEST (EngineProcess, NonFiniteInputLeavesLaterOutputClean)
{
    const float bad[] { std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity() };

    // Each non-finite value is tried in its own fresh engine.
    for (auto badSample : bad)
    {
        CompressorEngine engine;
        engine.prepare (44100.0, 2);
        engine.setKnob (35.0);

        Block burst (2, 64);

        // Every third sample of the burst is the bad value, and the rest are 0.1.
        for (int i = 0; i < 64; ++i)
            burst.data[0][(size_t) i] = burst.data[1][(size_t) i] = (i % 3 == 0) ? badSample : 0.1f;

        engine.process (burst.io(), 2, 64);

        Block clean (2, 4096);

        for (int i = 0; i < clean.numSamples(); ++i)
            clean.data[0][(size_t) i] = clean.data[1][(size_t) i] = 0.1f * (float) std::sin (0.05 * i);

        // After the burst, four thousand samples of quiet sine must come out finite, and so must
        // the engine's meter readings.
        engine.process (clean.io(), 2, clean.numSamples());

        for (const auto& channel : clean.data)
            for (auto sample : channel)
                ASSERT_TRUE (std::isfinite (sample)) << badSample;

        EXPECT_TRUE (std::isfinite (engine.blockMaxGrDb));
        EXPECT_TRUE (std::isfinite (engine.partLevelDb));
    }
}

namespace
{
// A burst's level and length for the extreme-input cases.
struct Burst
{
    const char* name;
    float level;
    double seconds; // 0: five samples

    friend void PrintTo (const Burst& b, std::ostream* os) { *os << b.name; }
};

class ExtremeInput : public ::testing::TestWithParam<Burst>
{};

// Drums with a burst of random-signed samples of the given size at 12 s.
std::vector<float> drumsWithBurst (double rate, double seconds, const Burst& burst)
{
    auto x = vesk::testing::drumLoop (rate, seconds);
    // The burst starts 12 seconds in. A 10 ms burst at 48000 Hz is 480 samples.
    const auto start = (size_t) (12 * rate);
    const auto length = burst.seconds > 0 ? (size_t) std::lround (burst.seconds * rate) : (size_t) 5;
    std::uint32_t seed = 3;

    for (size_t i = start; i < start + length; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // One bit of a seeded linear congruential generator picks each sample's sign, so every run
        // gets the same pattern.
        x[i] = (seed & 0x10000u) != 0 ? burst.level : -burst.level;
    }

    return x;
}
} // namespace

TEST_P (ExtremeInput, HugeBurstsStayFiniteAndLeaveWhatFollowsAsLoudAsBefore)
{
    using namespace vesk::testing;
    // Twenty-four seconds of drums, the burst at 12 s, and loudness compared from 17 s, five
    // seconds after it.
    constexpr double rate = 48000, seconds = 24, settledFrom = 17;
    const auto clean = drumLoop (rate, seconds);
    const auto dirty = drumsWithBurst (rate, seconds, GetParam());
    const auto from = (size_t) (settledFrom * rate);

    for (const auto knob : { 0.0, 35.0, 100.0 })
    {
        SCOPED_TRACE (::testing::Message() << "knob " << knob);
        // The reference renders the same drums without the burst at the same knob, to show what
        // recovery must return to.
        CompressorEngine reference, engine;

        for (auto* e : { &reference, &engine })
        {
            e->prepare (rate, 2);
            e->setKnob (knob);
        }

        const auto expected = render (reference, clean);
        const auto out = render (engine, dirty);

        for (const auto* channel : { &out.left, &out.right })
            for (size_t i = 0; i < channel->size(); ++i)
                ASSERT_TRUE (std::isfinite ((*channel)[i])) << "sample " << i;

        for (const auto value : { engine.partLevelDb, engine.smoothedLevelDb, engine.inputPowerSlow,
                                  engine.breakpoints.outputPowerSlow[7], engine.breakpoints.correctionDb[7] })
            EXPECT_TRUE (std::isfinite (value));

        // The part level must stay within its bounds and end within 0.5 dB of the clean run's.
        EXPECT_GE (engine.partLevelDb, vesk::minPartLevelDb);
        EXPECT_LE (engine.partLevelDb, vesk::maxPartLevelDb);
        EXPECT_NEAR (engine.partLevelDb, reference.partLevelDb, 0.5);

        // Once the circuit itself has recovered, the drums sound as loud as
        // they would had the burst never come.
        EXPECT_NEAR (powerDb (kWeightedPower (engine, out.left, from)),
                     powerDb (kWeightedPower (reference, expected.left, from)), 1.0);
    }
}

// Bursts run from the largest float down to 100, each held for five samples or for 10 ms.
INSTANTIATE_TEST_SUITE_P (Bursts, ExtremeInput, ::testing::Values (Burst { "largestFloatFor5Samples", std::numeric_limits<float>::max(), 0 }, Burst { "largestFloatFor10ms", std::numeric_limits<float>::max(), 0.01 }, Burst { "millionFor5Samples", 1.0e6f, 0 }, Burst { "millionFor10ms", 1.0e6f, 0.01 }, Burst { "thousandFor5Samples", 1000.0f, 0 }, Burst { "thousandFor10ms", 1000.0f, 0.01 }, Burst { "hundredFor5Samples", 100.0f, 0 }, Burst { "hundredFor10ms", 100.0f, 0.01 }), ByCaseName());
