// The scene's animation: levels and dissolves, poses over time, the stands'
// spring, publishing and the repaint areas.
#include "tests/scene/SceneFixture.h"
#include "support/CaseNames.h"

#include <cmath>
#include <functional>

namespace vesk::test
{
namespace
{

    using SceneAnimation = SceneTest;

    // Calls perTick with the elapsed time for every tick of dt in the given time.
    void runFor (float seconds, float dt, const std::function<void (float)>& perTick)
    {
        // Rounding seconds / dt rather than truncating it keeps float error from losing a tick, so
        // 0.7 s at 0.01 s gives 70 ticks; the first tick is passed an elapsed time of 0.
        const auto ticks = (int) std::lround (seconds / dt);

        for (int i = 0; i < ticks; ++i)
            perTick ((float) i * dt);
    }

    //==============================================================================
    struct LevelCase
    {
        float value;
        int previous;
        int expected;
    };

    // Each case gives a knob value, the level before and the level expected. From 0, a value of
    // 11.4 stays at 0 and 11.5 gives 1. From 1, the level holds down to 8.6 and only 8.5 gives 0.
    // The 2/3 boundary likewise lies at 44 going up and 41 going down. Far values such as 0 from
    // level 5 or 100 from level 0 go straight to the nearest stop.
    TEST (QuantiseLevel, NearestStopWithHysteresisAtEachBoundary)
    {
        // clang-format off
    for (const auto c : { LevelCase { 35.0f, 2, 2 },  LevelCase { 0.0f, 5, 0 },    LevelCase { 100.0f, 0, 5 },
                          LevelCase { 11.4f, 0, 0 },  LevelCase { 11.5f, 0, 1 },   LevelCase { 8.6f, 1, 1 },
                          LevelCase { 8.5f, 1, 0 },   LevelCase { 88.0f, 0, 4 },   LevelCase { 89.0f, 0, 5 },
                          LevelCase { 9.0f, 5, 1 },   LevelCase { 8.5f, 5, 0 },    LevelCase { 43.9f, 2, 2 },
                          LevelCase { 44.0f, 2, 3 },  LevelCase { 41.1f, 3, 3 },   LevelCase { 41.0f, 3, 2 } })
            // clang-format on
            EXPECT_EQ (VeskEditor::quantiseLevel (c.value, c.previous), c.expected)
                << c.value << " from level " << c.previous;
    }

    // A fresh editor sits at level 2 with blend already 1, so nothing dissolves on opening, and
    // the dial starts at the angle stored as the x of the "dialAngle" design rectangle.
    TEST_F (SceneAnimation, StartsAtTheKnobsLevelWithoutADissolve)
    {
        EXPECT_EQ (inside (*editor).level, 2);
        EXPECT_EQ (inside (*editor).previousLevel, 2);
        EXPECT_EQ (inside (*editor).blend, 1.0f);
        EXPECT_FLOAT_EQ (inside (*editor).dialAngle, inside (*editor).designRect ("dialAngle").getX());
    }

    TEST_F (SceneAnimation, ALevelChangeDissolvesForAQuarterSecondAndRepaintsTheRoom)
    {
        setKnob (50.0f);
        // A quarter-second dissolve ticked every 0.05 s advances blend by 0.2 per tick, so the
        // first tick after the knob change already reads 0.2.
        step (0.05f);
        EXPECT_EQ (inside (*editor).previousLevel, 2);
        EXPECT_EQ (inside (*editor).level, 3);
        EXPECT_FLOAT_EQ (inside (*editor).blend, 0.2f);

        // The first tick is counted, so the loop expects four more to reach blend 1, five in all.
        // Each of those ticks must repaint the whole art bounds. The cap of 100 ticks ends the
        // loop if blend never reaches 1.
        int ticks = 1;

        while (inside (*editor).blend < 1.0f && ticks < 100)
        {
            recorder->clear();
            step (0.05f);
            ++ticks;
            EXPECT_FALSE (recorder->areas.empty());
            EXPECT_EQ (recorder->areas.back(), editor->getArtBounds()) << "the whole room dissolves";
        }

        EXPECT_EQ (ticks, 5);

        // Masks end fully open on the last dissolve tick.
        EXPECT_EQ (inside (*editor).roomMask.getPixelAt (10, 10).getAlpha(), 255);
        // The inverse head mask ends fully transparent at the same point.
        EXPECT_EQ (inside (*editor).headMaskInverse.getPixelAt (10, 10).getAlpha(), 0);
    }

    TEST_F (SceneAnimation, ALevelChangeDuringADissolveWaitsForItsEnd)
    {
        setKnob (50.0f);
        step (0.05f);
        step (0.05f);
        // The second change comes when blend is 0.4, two ticks in. Three more ticks take blend to
        // 1 while the level stays 3, and only the tick after that starts the 3 to 5 dissolve.
        setKnob (100.0f);

        for (int i = 0; i < 3; ++i)
        {
            step (0.05f);
            EXPECT_EQ (inside (*editor).level, 3);
        }

        EXPECT_EQ (inside (*editor).blend, 1.0f);
        step (0.05f);
        EXPECT_EQ (inside (*editor).previousLevel, 3);
        EXPECT_EQ (inside (*editor).level, 5);
        EXPECT_FLOAT_EQ (inside (*editor).blend, 0.2f);
    }

    //==============================================================================
    // Arms after one hit in a band, with audio still running but quiet.
    struct ArmsCase
    {
        const char* name;
        // Picks which band gets the single hit: the cymbal band when true, the tom band otherwise.
        bool cymbal;
        std::vector<std::pair<float, int>> poses; // seconds after the hit, expected pose
    };

    void PrintTo (const ArmsCase& c, std::ostream* os) { *os << c.name; }

    class ArmsOverTime : public SceneTest, public ::testing::WithParamInterface<ArmsCase>
    {};

    TEST_P (ArmsOverTime, HitThenFollowThroughThenReadyThenSilence)
    {
        const auto& c = GetParam();
        constexpr float dt = 0.01f;
        // Pose 5 is the silent pose, shown before any hit.
        EXPECT_EQ (inside (*editor).armsPose, 5) << "starts in silence";

        // The first three levels of playTick drive the kick, tom and cymbal bands, as the hit
        // checks show. The fourth is the gain reduction in dB and the last is the tick length.
        // Here only the chosen band is loud, at -10.
        const auto frame = c.cymbal ? playTick (-100.0f, -100.0f, -10.0f, 0.0f, dt) : playTick (-100.0f, -10.0f, -100.0f, 0.0f, dt);
        ASSERT_TRUE (c.cymbal ? frame.cymbal.hit : frame.tom.hit);

        float elapsed = 0.0f;

        for (const auto& [at, pose] : c.poses)
        {
            // The loop steps until the elapsed time is within half a tick of the target, so float
            // drift cannot add or skip a tick. At 0.13 s with dt 0.01 it stops after 13 quiet
            // ticks counted from the hit tick.
            while (elapsed + dt * 0.5f < at)
            {
                playTick (-100.0f, -100.0f, -100.0f, 0.0f, dt);
                elapsed += dt;
            }

            EXPECT_EQ (inside (*editor).armsPose, pose) << at << " s after the hit";
        }
    }

    // Poses are checked only at the listed times. The tom shows 0 through 0.10 s and 2 from 0.13
    // s, so its switch lies between those samples. Both bands settle on 1 by 0.20 s and are back
    // to the silent pose 5 by 1.3 s.
    INSTANTIATE_TEST_SUITE_P (
        SceneAnimation, ArmsOverTime,
        ::testing::Values (
            ArmsCase { "Tom", false, { { 0.05f, 0 }, { 0.10f, 0 }, { 0.13f, 2 }, { 0.16f, 2 }, { 0.20f, 1 }, { 1.15f, 1 }, { 1.3f, 5 } } },
            ArmsCase { "Cymbal", true, { { 0.05f, 3 }, { 0.13f, 4 }, { 0.20f, 1 }, { 1.3f, 5 } } }),
        ByCaseName {});

    TEST_F (SceneAnimation, KickLegGoesDownOnTheHitAndRisesFromSeventyMillisecondsAfter)
    {
        constexpr float dt = 0.01f;

        // Steady sound in the middle band keeps the scene playing without hits.
        runFor (0.5f, dt, [this] (float) { playTick (-100.0f, -30.0f); });
        // Setting both the live and the published leg to 1 puts it at rest, so the hit's drop to 0
        // on the next line is visible.
        inside (*editor).kickLegLive = inside (*editor).kickLeg = 1.0f;

        ASSERT_TRUE (playTick (-10.0f, -30.0f, -100.0f, 0.0f, dt).kick.hit);
        EXPECT_EQ (inside (*editor).kickLegLive, 0.0f);
        EXPECT_EQ (inside (*editor).kickLeg, 0.0f) << "a landing on 0 is always shown";

        // legAt keeps its own elapsed time between calls, counted from the hit tick, so each call
        // only plays the quiet ticks from where the last call stopped.
        auto legAt = [&, elapsed = 0.0f] (float seconds) mutable {
            while (elapsed + dt * 0.5f < seconds)
            {
                playTick (-100.0f, -30.0f, -100.0f, 0.0f, dt);
                elapsed += dt;
            }
            return inside (*editor).kickLegLive;
        };

        // The leg is still fully down at 0.06 s, before the 70 ms hold ends.
        EXPECT_EQ (legAt (0.06f), 0.0f);
        // Rising from about 0.08 s with a 0.12 s time constant, the leg reaches 1 − e^−1 ≈ 0.63
        // after one constant. The 0.08 tolerance covers where within a tick the rise begins.
        EXPECT_NEAR (legAt (0.08f + 0.12f), 1.0f - std::exp (-1.0f), 0.08f) << "time constant 0.12 s";
        EXPECT_EQ (legAt (2.0f), 1.0f) << "snaps onto the rest position";
        EXPECT_LT (legAt (2.75f), 0.2f) << "down again 2.5 s after the last kick";
    }

    TEST_F (SceneAnimation, AStruckCymbalSwingsNineTimesASecondAndComesToRest)
    {
        constexpr float dt = 0.01f;
        ASSERT_TRUE (playTick (-100.0f, -100.0f, -10.0f, 0.0f, dt).cymbal.hit);
        // The hit tick itself already shows the first swing pose.
        EXPECT_EQ (inside (*editor).cymbalPose, 1);

        std::vector<int> poses;
        runFor (0.7f, dt, [&] (float) {
            step (dt);
            poses.push_back (inside (*editor).cymbalPose);
        });

        // Pose at ticks 0.01 .. 0.70 s after the hit.
        const auto at = [&] (float seconds) { return poses[(size_t) std::lround (seconds / dt) - 1]; };
        // Nine swings a second give about 0.11 s per swing. The samples show poses 1, 2, 1 over
        // the first swing, the same pattern near half a second as it decays, and pose 0 once it
        // rests from 0.6 s on.
        EXPECT_EQ (at (0.04f), 1);
        EXPECT_EQ (at (0.08f), 2);
        EXPECT_EQ (at (0.13f), 1);
        EXPECT_EQ (at (0.48f), 1);
        EXPECT_EQ (at (0.53f), 2);
        EXPECT_EQ (at (0.60f), 0);
        EXPECT_EQ (at (0.70f), 0);
    }

    //==============================================================================
    // The stands' spring after one hit, ticked at 60 Hz or at the slowest rate
    // the ticker allows.
    TEST_F (SceneAnimation, ASlowTickMovesTheStandsLikeTheFastTicksItReplaces)
    {
        // The fast tick is 0.1 / 6 ≈ 16.7 ms, which is 60 Hz; the slow one is 0.1 s.
        constexpr float slow = 0.1f;
        constexpr int fastPerSlow = 6;

        std::vector<float> fastAngles, slowAngles;

        // The hit lands on the first tick, so both runs start with the same kick.
        for (auto* angles : { &fastAngles, &slowAngles })
        {
            // Each run starts from a fresh editor so the two runs share no spring state.
            freshEditor();
            const auto dt = angles == &fastAngles ? slow / fastPerSlow : slow;
            block (-10.0f);
            // Three seconds give 30 slow ticks or 180 fast ones.
            for (int i = 0; i < (int) std::lround (3.0f / dt); ++i)
            {
                step (dt);
                angles->push_back (inside (*editor).micSpringLive);
                ASSERT_TRUE (std::isfinite (inside (*editor).micSpringLive)) << "dt " << dt << ", tick " << i;
            }
        }

        // Six fast ticks for each slow one, so the two runs must cover the same span.
        ASSERT_EQ (fastAngles.size(), slowAngles.size() * fastPerSlow);
        float largest = 0.0f;

        for (size_t i = 0; i < slowAngles.size(); ++i)
        {
            // The fast sample matched with slow tick i is the last of its six, taken at the same
            // time, (i + 1) × 0.1 s. For example, slow tick 0 is compared with fast tick 5.
            const auto fast = fastAngles[(i + 1) * fastPerSlow - 1];

            // Until either run snaps to rest they agree to rounding; the fast
            // run may snap up to a slow tick sooner, from below the snap limit.
            EXPECT_NEAR (slowAngles[i], fast, i < 6 ? 1.0e-4f : 0.011f) << "at " << (float) (i + 1) * slow << " s";

            largest = std::max (largest, std::abs (slowAngles[i]));
        }

        // The swing must be noticeable but stay below 1 in magnitude.
        EXPECT_GT (largest, 0.1f) << "the hit moves the stands";
        EXPECT_LT (largest, 1.0f);
        EXPECT_EQ (slowAngles.back(), 0.0f);
        EXPECT_EQ (fastAngles.back(), 0.0f);
        EXPECT_EQ (inside (*editor).micSpring, 0.0f) << "the rest position is published";
    }

    //==============================================================================
    TEST_F (SceneAnimation, AfterABusyPassageEverythingComesToRestAndStopsRepainting)
    {
        // A knob of 75 ends at level 4, as checked at the end.
        setKnob (75.0f);

        // A second of drumming with gain reduction, then the audio stops.
        runFor (1.0f, tickSeconds, [this] (float t) {
            // beat counts sixtieths of a second modulo 12. That puts the kick on beat 0, the
            // cymbal band on 3 and the tom band on 6, each five times a second. Gain reduction is
            // 12 dB for beats 0 to 5 and 4 dB for the rest.
            const auto beat = (int) std::lround (t * 60.0f) % 12;
            playTick (beat == 0 ? -6.0f : -40.0f, beat == 6 ? -8.0f : -40.0f, beat == 3 ? -9.0f : -50.0f,
                      beat < 6 ? 12.0f : 4.0f);
        });

        // Three silent seconds let every motion settle. The recorder is cleared only after that,
        // so the next half second must bring no repaint at all.
        runFor (3.0f, tickSeconds, [this] (float) { step(); });
        recorder->clear();
        runFor (0.5f, tickSeconds, [this] (float) { step(); });

        EXPECT_TRUE (recorder->areas.empty()) << recorder->areas.size() << " repaints at rest";

        const auto e = inside (*editor);
        EXPECT_EQ (e.kickLeg, 0.0f);
        EXPECT_EQ (e.kickBoom, 0.0f);
        // At rest the ripple and sweat phases sit at 1 and the arms at the silent pose 5; every
        // other motion rests at 0.
        EXPECT_EQ (e.ripplePhase, 1.0f);
        EXPECT_EQ (e.tomBump, 0.0f);
        EXPECT_EQ (e.flash, 0.0f);
        EXPECT_EQ (e.cymbalPose, 0);
        EXPECT_EQ (e.push, 0.0f);
        EXPECT_EQ (e.micSpring, 0.0f);
        EXPECT_EQ (e.micShake, 0.0f);
        EXPECT_EQ (e.sweatPhase, 1.0f);
        EXPECT_EQ (e.lampGlow, 0.0f);
        EXPECT_EQ (e.hose, 0.0f);
        EXPECT_EQ (e.armsPose, 5);
        EXPECT_FALSE (e.wince);
        EXPECT_FALSE (e.blinking);
        EXPECT_EQ (e.level, 4);
        EXPECT_EQ (e.blend, 1.0f);
    }

    TEST_F (SceneAnimation, HoseBlowsOnlyWhileTheGainReductionFallsFast)
    {
        struct Case
        {
            float grAfterDb;
            float expectedHose;
        };

        // 30 dB, then either letting go (the hold falls its full 40 dB/s) or holding.
        for (const auto c : { Case { 0.0f, (40.0f - 25.0f) / 55.0f }, Case { 30.0f, 0.0f } })
        {
            freshEditor();
            playTick (-20.0f, -100.0f, -100.0f, 30.0f);
            // After 0.4 s a 30 dB hold falling at 40 dB/s is still above zero, since it needs 0.75
            // s to get there, so it is still falling fast when the hose is read.
            runFor (0.4f, tickSeconds, [&] (float) { playTick (-20.0f, -100.0f, -100.0f, c.grAfterDb); });
            EXPECT_NEAR (inside (*editor).hoseLive, c.expectedHose, 0.01f) << "after " << c.grAfterDb << " dB";
        }
    }

    TEST_F (SceneAnimation, SweatDropsComeLessOftenThanTheKnobsInterval)
    {
        struct Case
        {
            float knob;
            int drops;
        };

        // Accented kicks every 0.1 s for 2.5 s.
        for (const auto c : { Case { 19.9f, 0 }, Case { 35.0f, 1 }, Case { 100.0f, 3 } })
        {
            freshEditor();
            setKnob (c.knob);
            int drops = 0;
            // A drop is counted each time lastSweatTime changes, starting from its value in the
            // fresh editor.
            auto lastDrop = inside (*editor).lastSweatTime;

            runFor (2.5f, 0.02f, [&] (float t) {
                // A kick falls on every fifth 0.02 s tick, which is every 0.1 s.
                playTick ((int) std::lround (t / 0.02f) % 5 == 0 ? -10.0f : -100.0f, -100.0f, -100.0f, 0.0f, 0.02f);

                if (inside (*editor).lastSweatTime != lastDrop)
                {
                    ++drops;
                    lastDrop = inside (*editor).lastSweatTime;
                }
            });

            EXPECT_EQ (drops, c.drops) << "knob " << c.knob;
        }
    }

    TEST_F (SceneAnimation, TheClownBlinksAfterThreeSecondsOfPlayingOnlyAtTheMiddleLevel)
    {
        struct Case
        {
            float knob;
            bool blinks;
        };

        for (const auto c : { Case { 35.0f, true }, Case { 0.0f, false } })
        {
            freshEditor();
            setKnob (c.knob);
            // Stays negative unless a blink is seen.
            float firstBlink = -1.0f;

            runFor (3.5f, tickSeconds, [&] (float t) {
                // A steady middle-band level with no hits keeps the scene playing, as in the kick
                // test.
                playTick (-100.0f, -30.0f);

                if (inside (*editor).blinking && firstBlink < 0.0f)
                    firstBlink = t;
            });

            if (c.blinks)
            {
                // The first blink must come within two ticks of 3 s.
                EXPECT_NEAR (firstBlink, 3.0f, 2.0f * tickSeconds);
            }
            else
            {
                EXPECT_LT (firstBlink, 0.0f) << "knob " << c.knob;
            }
        }
    }

    TEST_F (SceneAnimation, AWinceLasts140msAndStartsAtMostOncePer1200ms)
    {
        constexpr float dt = 1.0f / 64.0f; // exact in binary: no tick lands on an edge by rounding
        int starts = 0;
        int shownTicks = 0;
        bool before = false;

        // Accented kicks every 7 ticks (0.109 s) for 2 s at the middle level.
        runFor (2.0f, dt, [&] (float t) {
            // A kick falls on every seventh tick, and a wince start is counted on each rise of the
            // flag from false to true.
            playTick ((int) std::lround (t / dt) % 7 == 0 ? -10.0f : -100.0f, -100.0f, -100.0f, 0.0f, dt);
            starts += inside (*editor).wince && ! before ? 1 : 0;
            shownTicks += inside (*editor).wince ? 1 : 0;
            before = inside (*editor).wince;
        });

        EXPECT_EQ (starts, 2);         // at 0 and at the first kick 1.2 s later
        EXPECT_EQ (shownTicks, 2 * 9); // ticks within 0.14 s of each start
    }

    TEST_F (SceneAnimation, TurningTheDialRepaintsAllThatItsPictureSweeps)
    {
        // Far enough round that the picture's corners leave its upright square,
        // without leaving the middle level.
        setKnob (42.0f);
        recorder->clear();
        // One tick moves the dial from its start angle towards the knob's angle.
        step();

        const auto toComponent = editor->designToComponent();
        const auto dial = inside (*editor).designRect ("dial");
        juce::RectangleList<int> repainted;

        for (const auto& area : recorder->areas)
            repainted.add (area);

        EXPECT_EQ (inside (*editor).level, 2);

        // Both the angle the dial started at and the angle it has now must lie inside the
        // repainted areas. The dial rectangle is rotated by dialTransform, mapped to component
        // pixels and rounded out to whole pixels.
        for (const auto angle : { inside (*editor).designRect ("dialAngle").getX(), inside (*editor).dialAngle })
            EXPECT_TRUE (repainted.containsRectangle (
                dial.transformedBy (inside (*editor).dialTransform (angle).followedBy (toComponent)).getSmallestIntegerContainer()))
                << "dial at " << angle << " degrees";
    }

    //==============================================================================
    struct DirtyCase
    {
        const char* name;
        // The editor size, the dirty rectangle in design units, and the expected repaint area in
        // component pixels; an empty expected area means no repaint.
        int width, height;
        juce::Rectangle<float> design;
        juce::Rectangle<int> expected;
    };

    void PrintTo (const DirtyCase& c, std::ostream* os) { *os << c.name; }

    class DirtyAreas : public SceneTest, public ::testing::WithParamInterface<DirtyCase>
    {};

    TEST_P (DirtyAreas, MappedToComponentPixelsGrownAndClipped)
    {
        const auto& c = GetParam();
        editor->setSize (c.width, c.height);
        recorder->clear();

        // The rectangle is mapped to component pixels, rounded out to whole pixels, grown by 2 on
        // each side and clipped to the art.
        inside (*editor).addDirty (c.design);

        // An empty expected rectangle means addDirty must record no repaint at all.
        const auto expected = c.expected.isEmpty() ? std::vector<juce::Rectangle<int>> {}
                                                   : std::vector<juce::Rectangle<int>> { c.expected };
        EXPECT_EQ (recorder->areas, expected);
    }

    // At 560×420 the map is 1:1, so (10, 20, 30, 40) grows to (8, 18, 34, 44). At double size it
    // becomes (20, 40, 60, 80) and then (18, 38, 64, 84). An 800-wide window centres the art 120
    // pixels in, so (0, 0, 10, 10) gives 118..132 clipped to 120..132. The corner case is clipped
    // to 12×12 at 548, 408.
    INSTANTIATE_TEST_SUITE_P (
        SceneAnimation, DirtyAreas,
        ::testing::Values (
            // clang-format off
        DirtyCase { "DesignSize",         560, 420, { 10.0f, 20.0f, 30.0f, 40.0f }, { 8, 18, 34, 44 } },
        DirtyCase { "FractionalEdges",    560, 420, { 10.5f, 20.25f, 1.0f, 1.0f }, { 8, 18, 6, 6 } },
        DirtyCase { "DoubleSize",        1120, 840, { 10.0f, 20.0f, 30.0f, 40.0f }, { 18, 38, 64, 84 } },
        DirtyCase { "CentredWideWindow",  800, 420, { 0.0f, 0.0f, 10.0f, 10.0f }, { 120, 0, 12, 12 } },
        DirtyCase { "ClippedAtTheCorner", 560, 420, { 550.0f, 410.0f, 30.0f, 30.0f }, { 548, 408, 12, 12 } },
        DirtyCase { "OutsideTheArt",      800, 420, { -100.0f, 0.0f, 50.0f, 50.0f }, {} },
        DirtyCase { "Empty",              560, 420, { 10.0f, 10.0f, 0.0f, 5.0f }, {} }),
        // clang-format on
        ByCaseName {});

} // namespace
} // namespace vesk::test
