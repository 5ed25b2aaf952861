// The scene's meter intake: running, stopped and playing, the held gain
// reduction, and the kick, tom and cymbal onsets.
#include "tests/scene/SceneFixture.h"
#include "support/CaseNames.h"

#include <array>

namespace vesk::test
{
namespace
{

    using MeterIntake = SceneTest;

    TEST_F (MeterIntake, ANewEditorStartsStoppedAndIgnoresBlocksFromBeforeIt)
    {
        // The count is raised before the editor exists. The first step must treat this count as
        // the starting point and not as new blocks, and the editor is expected to begin with
        // quietTicks at 1000.
        processor.blockCount = 41;
        freshEditor();

        const auto frame = step();
        EXPECT_FALSE (frame.blocksArrived);
        EXPECT_FALSE (frame.playing);
        EXPECT_EQ (inside (*editor).quietTicks, 1000);

        const auto next = playTick (-20.0f);
        EXPECT_TRUE (next.blocksArrived);
        EXPECT_TRUE (next.playing);
    }

    TEST_F (MeterIntake, StopsAfterMoreThanTenTicksWithoutABlock)
    {
        playTick (-20.0f, -100.0f, -100.0f, 6.0f);

        // For ten block-free ticks the scene keeps playing and keeps the last gain reduction. This
        // lets long host blocks span several ticks without the meters dropping out.
        for (int quiet = 1; quiet <= 10; ++quiet)
        {
            const auto frame = step();
            EXPECT_TRUE (frame.playing) << quiet << " quiet ticks";
            EXPECT_EQ (inside (*editor).grNow, 6.0f) << quiet << " quiet ticks";
            EXPECT_GE (inside (*editor).grHeld, 6.0f) << "a tick between long host blocks keeps the gain reduction";
        }

        // On the eleventh quiet tick playing stops, the gain reduction clears, and the kick
        // tracker's fast and slow levels reset to -100 dB.
        const auto eleventh = step();
        EXPECT_FALSE (eleventh.playing);
        EXPECT_EQ (inside (*editor).grNow, 0.0f);
        EXPECT_EQ (inside (*editor).kickOnset.fastDb, -100.0f);
        EXPECT_EQ (inside (*editor).kickOnset.slowDb, -100.0f);
    }

    TEST_F (MeterIntake, TakesTheMetersOnlyOnTicksWhereBlocksArrived)
    {
        playTick (-20.0f);

        // These are written without bumping blockCount, so the step leaves them in place and
        // reports the low band as -100.
        processor.grMaxDb = 5.0f;
        processor.lowPeak = 0.5f;
        const auto without = step();
        EXPECT_EQ (processor.grMaxDb.load(), 5.0f) << "left for the tick that sees its block";
        EXPECT_EQ (processor.lowPeak.load(), 0.5f);
        EXPECT_EQ (without.lowDb, -100.0f);

        ++processor.blockCount;
        const auto with = step();
        EXPECT_EQ (processor.grMaxDb.load(), 0.0f);
        EXPECT_EQ (processor.lowPeak.load(), 0.0f);
        EXPECT_EQ (inside (*editor).grNow, 5.0f);
        // Once counted, the block is consumed. A low peak of 0.5 becomes 20·log10(0.5) ≈ -6.0206
        // dB.
        EXPECT_NEAR (with.lowDb, -6.0206f, 1.0e-3f);
    }

    TEST_F (MeterIntake, OnlySoundAboveMinusSixtyKeepsThePlayingClock)
    {
        struct Case
        {
            float loudestDb;
            bool refreshes;
        };

        // Only a level strictly above -60 dB refreshes lastSoundTime. Here the level goes to the
        // mid band, with the low band silent.
        for (const auto c : { Case { -60.0f, false }, Case { -59.9f, true } })
        {
            freshEditor();
            playTick (-100.0f, c.loudestDb);
            EXPECT_EQ (inside (*editor).lastSoundTime == inside (*editor).sceneTime, c.refreshes) << c.loudestDb << " dB";
        }
    }

    TEST_F (MeterIntake, HeldGainReductionFollowsPeaksAndFallsFortyDecibelsASecond)
    {
        playTick (-20.0f, -100.0f, -100.0f, 10.0f);
        EXPECT_EQ (inside (*editor).grHeld, 10.0f);
        EXPECT_EQ (inside (*editor).lamp.getDescription(), "Gain reduction: 10 decibels");

        // With nothing new over 0.1 s, the held value falls 40 × 0.1 = 4 dB, from 10 to 6.
        playTick (-20.0f, -100.0f, -100.0f, 0.0f, 0.1f);
        EXPECT_NEAR (inside (*editor).grHeld, 6.0f, 1.0e-4f);

        // 0.04 dB left after a fall step snaps to none.
        inside (*editor).grHeld = 0.04f + 40.0f * 0.01f;
        // 0.44 less 40 × 0.01 leaves 0.04 dB. That remainder is below the snap point and becomes
        // exactly zero.
        playTick (-20.0f, -100.0f, -100.0f, 0.0f, 0.01f);
        EXPECT_EQ (inside (*editor).grHeld, 0.0f);
        EXPECT_EQ (inside (*editor).lamp.getDescription(), "Gain reduction: none");
    }

    //==============================================================================
    // One band's detector, from a given tracker state, on a playing tick with
    // blocks and no time passing.
    struct OnsetCase
    {
        const char* name;
        float fastDb, slowDb, levelDb;
        bool hit;
        float strength;
        bool accent;
    };

    void PrintTo (const OnsetCase& c, std::ostream* os) { *os << c.name; }

    class OnsetThresholds : public SceneTest, public ::testing::WithParamInterface<OnsetCase>
    {};

    // The cases expect several rules. A hit needs a level above -50 dB and more than 4 dB above
    // the fast tracker. Strength is 1 - (slow - level) / 12, raised to at least 0.35 for a hit. A
    // hit is accented when its level is within 1.5 dB of the slow tracker.
    TEST_P (OnsetThresholds, HitStrengthAndAccent)
    {
        const auto& c = GetParam();
        VeskEditor::SceneFrame frame;
        frame.blocksArrived = true;
        frame.playing = true;
        VeskEditor::OnsetState state { c.fastDb, c.slowDb, -100.0 };

        const auto result = inside (*editor).detectOnset (frame, state, c.levelDb, 0.09);

        EXPECT_EQ (result.hit, c.hit);
        EXPECT_NEAR (result.strength, c.strength, 1.0e-5f);
        EXPECT_EQ (result.accent, c.accent);
        // The fast tracker jumps up to any louder level, whether or not the level counts as a hit.
        EXPECT_EQ (state.fastDb, std::max (c.fastDb, c.levelDb));
        // The rise is measured from the fast level before the jump, and is -100 on a miss.
        EXPECT_EQ (result.rise, c.hit ? c.levelDb - c.fastDb : -100.0f);
    }

    // clang-format off
INSTANTIATE_TEST_SUITE_P (
    MeterIntake, OnsetThresholds,
    ::testing::Values (
        OnsetCase { "AtMinusFiftyNoHit",              -100.0f, -100.0f, -50.0f, false, 0.0f, false },
        OnsetCase { "JustAboveMinusFiftyFullHit",     -100.0f, -100.0f, -49.9f, true, 1.0f, true },
        OnsetCase { "ExactlyFourAboveFastNoHit",        -24.0f,  -30.0f, -20.0f, false, 0.0f, false },
        OnsetCase { "MoreThanFourAboveFastHits",        -24.0f,  -30.0f, -19.9f, true, 1.0f, true },
        OnsetCase { "TwelveBelowSlowNoHit",             -40.0f,  -10.0f, -22.0f, false, 0.0f, false },
        OnsetCase { "ElevenBelowSlowIsRaisedTo035",     -40.0f,  -10.0f, -21.0f, true, 0.35f, false },
        OnsetCase { "AtSlowIsFullAndAccented",          -40.0f,  -10.0f, -10.0f, true, 1.0f, true },
        OnsetCase { "OneAndAHalfBelowSlowIsAccented",   -40.0f,  -10.0f, -11.5f, true, 1.0f - 1.5f / 12.0f, true },
        OnsetCase { "OnePointSixBelowSlowIsNot",        -40.0f,  -10.0f, -11.6f, true, 1.0f - 1.6f / 12.0f, false }),
    ByCaseName {});
    // clang-format on

    //==============================================================================
    // A band hit, then silence in that band, then the same hit again gap later.
    struct IntervalCase
    {
        const char* name;
        int band; // 0 low, 1 mid, 2 high
        int ticksBetween;
        bool secondHits;
    };

    void PrintTo (const IntervalCase& c, std::ostream* os) { *os << c.name; }

    class OnsetIntervals : public SceneTest, public ::testing::WithParamInterface<IntervalCase>
    {};

    // Ticks are 20 ms apart, so the gap is ticksBetween × 20 ms. The cases expect the kick and the
    // cymbal to need more than 80 ms (100 ms passes) and the tom more than 60 ms (80 ms passes).
    TEST_P (OnsetIntervals, SecondHitNeedsTheBandsMinimumInterval)
    {
        const auto& c = GetParam();
        constexpr float dt = 0.02f;
        const auto levels = [&] (float db) {
            std::array<float, 3> bands { -100.0f, -100.0f, -100.0f };
            // Only the band under test carries the level, and the other two stay at -100 dB.
            bands[(size_t) c.band] = db;
            return bands;
        };
        const auto hitOf = [&] (const VeskEditor::SceneFrame& f) {
            return c.band == 0 ? f.kick.hit : c.band == 1 ? f.tom.hit
                                                          : f.cymbal.hit;
        };

        const auto first = levels (-10.0f);
        ASSERT_TRUE (hitOf (playTick (first[0], first[1], first[2], 0.0f, dt)));

        const auto quiet = levels (-100.0f);
        for (int i = 1; i < c.ticksBetween; ++i)
            EXPECT_FALSE (hitOf (playTick (quiet[0], quiet[1], quiet[2], 0.0f, dt)));

        // Louder, so that only the interval can hold it back.
        const auto second = levels (-5.0f);
        EXPECT_EQ (hitOf (playTick (second[0], second[1], second[2], 0.0f, dt)), c.secondHits);
    }

    // clang-format off
INSTANTIATE_TEST_SUITE_P (
    MeterIntake, OnsetIntervals,
    ::testing::Values (
        IntervalCase { "KickAfter80msIsTooSoon",   0, 4, false },
        IntervalCase { "KickAfter100msCounts",     0, 5, true },
        IntervalCase { "TomAfter60msIsTooSoon",    1, 3, false },
        IntervalCase { "TomAfter80msCounts",       1, 4, true },
        IntervalCase { "CymbalAfter80msIsTooSoon", 2, 4, false },
        IntervalCase { "CymbalAfter100msCounts",   2, 5, true }),
    ByCaseName {});
    // clang-format on

    //==============================================================================
    TEST_F (MeterIntake, TomAndCymbalTogetherKeepOnlyTheOneThatRoseMore)
    {
        struct Case
        {
            float midDb, highDb;
            bool tom, cymbal;
        };

        // The tom and the cymbal exclude each other, and the larger rise from -100 wins. A tie
        // goes to the tom, while the kick is judged on its own.
        for (const auto c : { Case { -20.0f, -20.0f, true, false }, // a tie goes to the tom
                              Case { -20.0f, -15.0f, false, true },
                              Case { -15.0f, -20.0f, true, false } })
        {
            freshEditor();
            const auto frame = playTick (-10.0f, c.midDb, c.highDb);
            EXPECT_TRUE (frame.kick.hit) << "the kick never takes part";
            EXPECT_EQ (frame.tom.hit, c.tom) << c.midDb << " / " << c.highDb;
            EXPECT_EQ (frame.cymbal.hit, c.cymbal) << c.midDb << " / " << c.highDb;
            // The loser is only dropped from the frame. Its tracker still records the hit time.
            EXPECT_EQ (inside (*editor).tomOnset.lastHitTime, inside (*editor).sceneTime) << "the loser's tracker still saw its hit";
            EXPECT_EQ (inside (*editor).cymbalOnset.lastHitTime, inside (*editor).sceneTime);
            EXPECT_TRUE (frame.anyHit);
            EXPECT_TRUE (frame.accentHit);
            EXPECT_EQ (frame.hitStrength, 1.0f);
        }
    }

    // Eleven quiet steps exceed the ten-tick limit and stop playing, which resets the trackers. A
    // -30 dB block, quieter than the earlier -20 dB blocks, then still reads as a full, accented
    // kick.
    TEST_F (MeterIntake, AfterAPauseTheFirstLoudBlockIsAFullAccentedHit)
    {
        for (int i = 0; i < 10; ++i)
            playTick (-20.0f);

        for (int i = 0; i < 11; ++i)
            step();

        const auto frame = playTick (-30.0f);
        EXPECT_TRUE (frame.kick.hit);
        EXPECT_TRUE (frame.kick.accent);
        EXPECT_EQ (frame.kick.strength, 1.0f);
        EXPECT_EQ (inside (*editor).lastKickTime, inside (*editor).sceneTime);
    }

} // namespace
} // namespace vesk::test
