/*
 * Checks the engine's part tracker by calling trackPart one sample at a time with a constant value
 * whose square is the target power, so each window's mean square in dB is known exactly. The
 * settle helper instead writes the tracker's fields and drive straight into the engine, giving a
 * ten-second part without feeding audio. The tests then read partLevelDb, partSeconds, slowPower,
 * smoothedLevelDb and driveDb to see when a part starts, follows, ignores input or survives
 * prepare.
 */
#include "engine/CompressorEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vesk;

namespace
{
// Feeds whole 50 ms windows of a constant (DC) value, whose mean square is
// exactly known, straight into the tracker.
struct Tracker
{
    CompressorEngine engine;

    Tracker()
    {
        engine.prepare (44100, 2);
        engine.setKnob (35);
    }

    void windows (int count, double levelDb, int channels = 2)
    {
        // The square root of the power ratio: for -30 dB, 10^-3 = 0.001 and the sample is about
        // 0.0316, whose square is 0.001 again.
        const auto value = (float) std::sqrt (std::pow (10.0, levelDb / 10));
        const float left[] { value }, right[] { value };
        const float* in[] { left, right };

        // Each call adds one sample per channel, so windowLength calls complete one window.
        for (int i = 0; i < count * engine.windowLength; ++i)
            engine.trackPart (in, channels, 0);
    }

    // A settled part: ten seconds old, the slow level on the part level.
    void settle (double levelDb)
    {
        engine.partSeconds = 10;
        engine.partPower = engine.slowPower = std::pow (10.0, levelDb / 10);
        // The 1e-30 keeps the logarithm finite when the power is zero.
        engine.partLevelDb = engine.smoothedLevelDb = 10 * std::log10 (engine.partPower + 1e-30);
        engine.offSeconds = 0;
        // The drive rule: -24 minus the level, held within ±12 dB; for -20 dB that gives -4.
        engine.setDrive (std::clamp (-24 - levelDb, -12.0, 12.0));
    }
};

// Returns the 1-based window after which partSeconds fell below one second (a new part has
// started), or 0 if none did within limit windows.
int windowsUntilANewPart (Tracker& t, double levelDb, int limit)
{
    for (int w = 1; w <= limit; ++w)
    {
        t.windows (1, levelDb);

        if (t.engine.partSeconds < 1)
            return w;
    }

    return 0;
}
} // namespace

TEST (PartTracker, FirstWindowSetsThePartAndTheDriveGlidesTowardIt)
{
    Tracker t;
    t.windows (1, -30);
    EXPECT_NEAR (t.engine.partLevelDb, -30, 1e-5);
    EXPECT_DOUBLE_EQ (t.engine.partSeconds, 0.05);

    // Half a second later the glide has covered 1 - 1/e of the way.
    t.windows (10, -30);
    // One window started the part, and ten more make 0.5 s. The expected value is -24 moved 6 dB
    // toward -30 by 1 - 1/e ≈ 0.632, about -27.79.
    EXPECT_NEAR (t.engine.smoothedLevelDb, -24 - 6 * (1 - std::exp (-1.0)), 0.05);
    EXPECT_NEAR (t.engine.driveDb, -24 - t.engine.smoothedLevelDb, 1e-12);
    EXPECT_NEAR (t.engine.inputGain, t.engine.driveGain * t.engine.circuitGain, 1e-12);

    t.windows (200, -30);
    EXPECT_EQ (t.engine.smoothedLevelDb, t.engine.partLevelDb);
    // -24 - (-30) = 6, inside the ±12 limit.
    EXPECT_NEAR (t.engine.driveDb, 6, 1e-5);
    // 211 windows at 0.05 s would be 10.55 s, so the age stops at ten seconds.
    EXPECT_DOUBLE_EQ (t.engine.partSeconds, 10.0); // capped after 200 windows

    // Settled: the glide has snapped and no longer flags a change.
    t.engine.settingsChanged = false;
    t.windows (1, -30);
    EXPECT_FALSE (t.engine.settingsChanged);
}

TEST (PartTracker, NewPartStartsAfterSixtyOneWindowsOffBySixDb)
{
    Tracker t;
    t.settle (-20);
    // 1e-3 is -30 dB, the level the following windows carry.
    t.engine.slowPower = 1e-3; // the slow level already at -30 dB

    EXPECT_EQ (windowsUntilANewPart (t, -30, 200), 61);
    EXPECT_NEAR (t.engine.partLevelDb, -30, 1e-5);
    // 0.1 s is two 50 ms windows.
    EXPECT_DOUBLE_EQ (t.engine.partSeconds, 0.1); // the starting window joins at once
}

TEST (PartTracker, SustainedDropsStartANewPartOnlyWhenFarEnoughAndTheOldPartIsSettled)
{
    struct Case
    {
        double partSeconds, dropDb;
        int newPartAt;
    };
    // A 10 dB drop from a ten-second part starts a new one at window 101. An 8 dB drop does not
    // within the limit, and neither does a 10 dB drop from a one-second part.
    const Case cases[] { { 10, 10, 101 }, { 10, 8, 0 }, { 1, 10, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.partSeconds << " s, " << c.dropDb << " dB");
        Tracker t;
        t.settle (-20);
        t.engine.partSeconds = c.partSeconds;
        // 600 windows are 30 seconds of the lower level.
        EXPECT_EQ (windowsUntilANewPart (t, -20 - c.dropDb, 600), c.newPartAt);
    }
}

TEST (PartTracker, GatedWindowsLeaveThePartAlone)
{
    Tracker t;
    t.settle (-20);

    // Silence: nothing moves.
    t.windows (100, -200);
    EXPECT_NEAR (t.engine.partLevelDb, -20, 1e-12);
    // 0.01 is the -20 dB power that settle wrote.
    EXPECT_DOUBLE_EQ (t.engine.slowPower, 0.01);
    EXPECT_NEAR (t.engine.driveDb, -4, 1e-12);

    // Windows more than 20 dB below the part move the slow level only.
    t.windows (1, -45);
    // -45 dB is 25 dB below the part, past the 20 dB gate.
    EXPECT_NEAR (t.engine.partLevelDb, -20, 1e-12);
    EXPECT_LT (t.engine.slowPower, 0.01);
    EXPECT_DOUBLE_EQ (t.engine.offSeconds, 0.0);
}

TEST (PartTracker, StereoTakesTheMeanOfBothChannelsAndNonFiniteSamplesAreSilence)
{
    Tracker stereo;
    const float left[] { 0.1f }, right[] { std::nanf ("") };
    const float* in[] { left, right };

    for (int i = 0; i < stereo.engine.windowLength; ++i)
        stereo.engine.trackPart (in, 2, 0);

    // The NaN sample counts as zero, so the mean over both channels is half of 0.1 squared.
    EXPECT_NEAR (stereo.engine.partLevelDb, 10 * std::log10 (0.5 * 0.1f * 0.1f), 1e-9);

    Tracker mono;
    mono.windows (1, -30, 1);
    EXPECT_NEAR (mono.engine.partLevelDb, -30, 1e-5);
}

TEST (PartTracker, DriveStopsAtTwelveDbEitherWay)
{
    struct Case
    {
        double levelDb, driveDb;
    };

    // -40 dB asks for +16 and stops at +12, -5 dB asks for -19 and stops at -12, and -27 dB gives
    // +3 within range.
    for (const auto& c : { Case { -40, 12 }, Case { -5, -12 }, Case { -27, 3 } })
    {
        Tracker t;
        t.windows (300, c.levelDb);
        EXPECT_NEAR (t.engine.driveDb, c.driveDb, 1e-5) << c.levelDb;
    }
}

TEST (PartTracker, WhatItLearnedSurvivesPrepare)
{
    Tracker t;
    t.windows (40, -18);
    // A copy of everything learned, to compare after prepare.
    const auto learned = t.engine;

    t.engine.prepare (96000, 1);
    EXPECT_EQ (t.engine.partLevelDb, learned.partLevelDb);
    EXPECT_EQ (t.engine.smoothedLevelDb, learned.smoothedLevelDb);
    EXPECT_EQ (t.engine.partPower, learned.partPower);
    EXPECT_EQ (t.engine.partSeconds, learned.partSeconds);
    EXPECT_EQ (t.engine.slowPower, learned.slowPower);
    EXPECT_EQ (t.engine.windowCount, 0);
    // 4800 samples are 50 ms at 96 kHz; only the window position restarts.
    EXPECT_EQ (t.engine.windowLength, 4800);
}

TEST (PartTracker, ShortRunsFarAboveThePartAreClicksButLongerOnesAreFollowed)
{
    struct Case
    {
        int windows;
        double levelDb;
        bool followed;
    };
    // A run of one, two or four windows above the -40 dB part is thrown away, while thirty windows
    // lift the part.
    const Case cases[] { { 1, 40, false }, { 2, 0, false }, { 4, -10, false }, { 30, -10, true }, { 30, -25, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.windows << " windows at " << c.levelDb << " dB");
        Tracker t;
        t.settle (-40);
        t.windows (c.windows, c.levelDb);
        // One more window at the part level completes the check after the run.
        t.windows (1, -40);

        // Even a +40 dB burst never puts the part above maxPartLevelDb.
        EXPECT_LE (t.engine.partLevelDb, vesk::maxPartLevelDb);

        if (c.followed)
            EXPECT_GT (t.engine.partLevelDb, -37);
        else
            EXPECT_NEAR (t.engine.partLevelDb, -40, 1e-9);
    }
}
