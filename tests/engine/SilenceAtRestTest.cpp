// Silence that finds the engine at rest passes without the circuit. It must
// sound, and leave the engine, exactly as the full loop would: whatever
// follows it (the knob moving, a reset, a click the tracker throws away, the
// music again) comes out the same.
#include "EngineSignals.h"
#include "engine/CompressorEngine.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using vesk::CompressorEngine;

namespace
{
constexpr double rate = 48000.0;

struct RestCase
{
    const char* name;
    int channels;
    int blockSize;
    // Done to both engines when the drums stop: a host that stops its
    // transport resets the engine, which brings it to rest as soon as the
    // part level has settled; without that, the side chains take nearly two
    // minutes to decay to zero.
    std::function<void (CompressorEngine&)> whenTheDrumsStop;
    double silenceSeconds;
    // Done to both engines halfway through the silence.
    std::function<void (CompressorEngine&)> midSilence;
    // What plays after the silence.
    std::function<std::vector<float>()> after;
};

void PrintTo (const RestCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<float> drums (double seconds)
{
    return vesk::testing::drumLoop (rate, seconds);
}

// A short burst far louder than the part, then the drums again: the
// tracker discards the burst's windows and the calibrator goes back to the
// checkpoint it saved while the silence passed.
std::vector<float> clickThenDrums()
{
    auto out = drums (2.0);
    std::fill (out.begin(), out.begin() + 960, 0.9f);
    return out;
}

class SilenceAtRest : public ::testing::TestWithParam<RestCase>
{
protected:
    // Plays the signal through both engines in blocks and checks that each
    // block comes out the same; returns how many blocks the first engine
    // passed at rest.
    int playBoth (const std::vector<float>& signal)
    {
        const auto& c = GetParam();
        int passed = 0;

        for (size_t start = 0; start < signal.size(); start += (size_t) c.blockSize)
        {
            const auto n = (int) std::min ((size_t) c.blockSize, signal.size() - start);
            std::vector<std::vector<float>> blocks[2];

            for (auto& block : blocks)
                for (int ch = 0; ch < c.channels; ++ch)
                    block.emplace_back (signal.begin() + (long) start, signal.begin() + (long) start + n);

            // The second channel a little quieter, so the channels differ.
            if (c.channels == 2)
                for (auto& block : blocks)
                    for (auto& s : block[1])
                        s *= 0.5f;

            passed += skipping.restingOnSilence && skipping.atRest();

            for (int e = 0; e < 2; ++e)
            {
                std::vector<float*> io;

                for (auto& channel : blocks[e])
                    io.push_back (channel.data());

                (e == 0 ? skipping : full).process (io.data(), c.channels, n);
            }

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    if (blocks[0][(size_t) ch][(size_t) i] != blocks[1][(size_t) ch][(size_t) i])
                    {
                        ADD_FAILURE() << "channel " << ch << " sample " << start + (size_t) i << ": "
                                      << blocks[0][(size_t) ch][(size_t) i] << " against "
                                      << blocks[1][(size_t) ch][(size_t) i];
                        return passed;
                    }

            EXPECT_EQ (skipping.blockMaxGrDb, full.blockMaxGrDb);
        }

        return passed;
    }

    // What the silence may move, and what the sound after it depends on.
    void expectSameState() const
    {
        EXPECT_EQ (skipping.windowCount, full.windowCount);
        EXPECT_EQ (skipping.correctionCountdown, full.correctionCountdown);
        EXPECT_EQ (skipping.partLevelDb, full.partLevelDb);
        EXPECT_EQ (skipping.smoothedLevelDb, full.smoothedLevelDb);
        EXPECT_EQ (skipping.outputGain, full.outputGain);
        EXPECT_EQ (skipping.fastInputPower, full.fastInputPower);
        EXPECT_EQ (skipping.calibrationTau, full.calibrationTau);
        EXPECT_EQ (skipping.inputPowerSlow, full.inputPowerSlow);

        for (int i = 0; i < 4; ++i)
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (skipping.kState[i][ch], full.kState[i][ch]) << "K-weighting state " << i << ", " << ch;

        for (int i = 0; i < vesk::BreakpointBank::lanes; ++i)
        {
            EXPECT_EQ (skipping.breakpoints.correctionDb[i], full.breakpoints.correctionDb[i]) << "breakpoint " << i;
            EXPECT_EQ (skipping.breakpoints.simV2[i], full.breakpoints.simV2[i]) << "breakpoint " << i;
            EXPECT_EQ (skipping.breakpoints.simPeak[i], full.breakpoints.simPeak[i]) << "breakpoint " << i;
        }
    }

    CompressorEngine skipping, full;
};

TEST_P (SilenceAtRest, SoundsAndLeavesTheEngineAsTheFullLoopDoes)
{
    const auto& c = GetParam();
    full.passesSilenceAtRest = false;

    for (auto* engine : { &skipping, &full })
    {
        engine->prepare (rate, c.channels);
        engine->setKnob (60.0);
    }

    playBoth (drums (3.0));

    for (auto* engine : { &skipping, &full })
        c.whenTheDrumsStop (*engine);

    const std::vector<float> silence ((size_t) (0.5 * c.silenceSeconds * rate), 0.0f);
    auto passed = playBoth (silence);

    for (auto* engine : { &skipping, &full })
        c.midSilence (*engine);

    passed += playBoth (silence);

    // Otherwise the comparisons prove nothing.
    EXPECT_GT (passed, 0);

    {
        SCOPED_TRACE ("after the silence");
        expectSameState();
    }

    playBoth (c.after());

    SCOPED_TRACE ("after the drums that follow");
    expectSameState();
}

const auto nothing = [] (CompressorEngine&) {};
// As the processor does: the host's reset, then the knob it sends with
// every block, which after a reset lands at once.
const auto reset = [] (CompressorEngine& e) {
    e.reset();
    e.setKnob (60.0);
};
const auto twoSecondsOfDrums = [] { return drums (2.0); };

INSTANTIATE_TEST_SUITE_P (
    Cases, SilenceAtRest,
    ::testing::Values (
        RestCase { "decayedToRestBlocksOf4096", 2, 4096, nothing, 130.0, nothing, twoSecondsOfDrums },
        RestCase { "stereoBlocksOf512", 2, 512, reset, 10.0, nothing, twoSecondsOfDrums },
        RestCase { "monoBlocksOf37", 1, 37, reset, 10.0, nothing, twoSecondsOfDrums },
        RestCase { "stereoSampleBySample", 2, 1, reset, 10.0, nothing, [] { return drums (1.0); } },
        RestCase { "knobMovedInTheSilence", 2, 256, reset, 10.0, [] (CompressorEngine& e) { e.setKnob (15.0); },
                   twoSecondsOfDrums },
        RestCase { "knobJumpedInTheSilence", 2, 256, reset, 10.0, [] (CompressorEngine& e) { e.jumpKnob (95.0); },
                   twoSecondsOfDrums },
        RestCase { "resetInTheSilence", 2, 256, nothing, 10.0, reset, twoSecondsOfDrums },
        RestCase { "clickAfterTheSilence", 2, 256, reset, 10.0, nothing, clickThenDrums }),
    ByCaseName {});
} // namespace
