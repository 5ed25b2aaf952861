/*
 * Tests the gain-reduction lamp, the editor's fallback look (used when the art is incomplete), its
 * wall drawing, the scene lamp's text and the slate knob's rotary drawing. The lamp tests check
 * how the description rounds, the lamp's starting state, the small level steps it ignores and the
 * pixels it paints. The fallback fixture builds an editor with one picture removed and stops its
 * timer, so only explicit tick() calls advance it. Each simulated block goes through the
 * processor's shared fields and a bumped blockCount. Painted results go into transparent ARGB
 * images and are compared pixel by pixel with near().
 */
#include "EditorHarness.h"

#include "editor-kit/Palette.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

// Colours compared channel by channel, allowing for anti-aliasing and the
// renderer's rounding.
::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // Absolute difference per channel: with the default tolerance of 2, 200 against 202 passes and
    // 200 against 203 fails.
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    // All four channels, alpha included, must be close; one channel out of range fails the whole
    // comparison.
    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();

    // The failure text shows both colours with their alpha, so a mismatch in transparency alone is
    // still visible in the message.
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not "
                                         << expected.toDisplayString (true);
}

//==============================================================================
// The lamp's spoken description.

struct DescriptionCase
{
    // Label printed by PrintTo and used by ByCaseName to name each instance.
    const char* name;
    // Passed as the second argument of setLevel, while the level stays fixed at 0.5.
    float grDb;
    const char* description;
};

// Prints only the label, so gtest reports a readable case name instead of the struct's bytes.
void PrintTo (const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class LampDescription : public ::testing::TestWithParam<DescriptionCase>
{};

// The cases expect ties to round to even (0.5 gives none, 1.5 and 2.5 both give 2). They also
// expect 7.4 to round down, and zero, negative and NaN input to read as none.
TEST_P (LampDescription, TellsTheWholeDecibelsOfGainReduction)
{
    VeskEditor::GrLamp lamp;
    lamp.setLevel (0.5f, GetParam().grDb);
    EXPECT_EQ (lamp.getDescription(), GetParam().description);
}

INSTANTIATE_TEST_SUITE_P (
    Decibels, LampDescription,
    ::testing::Values (DescriptionCase { "Zero", 0.0f, "Gain reduction: none" },
                       DescriptionCase { "UnderHalfADecibel", 0.4f, "Gain reduction: none" },
                       DescriptionCase { "HalfTiesDownToNone", 0.5f, "Gain reduction: none" },
                       DescriptionCase { "OneAndAHalfTiesUpToTwo", 1.5f, "Gain reduction: 2 decibels" },
                       DescriptionCase { "TwoAndAHalfTiesDownToTwo", 2.5f, "Gain reduction: 2 decibels" },
                       DescriptionCase { "RoundsDown", 7.4f, "Gain reduction: 7 decibels" },
                       DescriptionCase { "Large", 31.0f, "Gain reduction: 31 decibels" },
                       DescriptionCase { "Negative", -6.0f, "Gain reduction: none" },
                       DescriptionCase { "NotANumber", std::numeric_limits<float>::quiet_NaN(), "Gain reduction: none" }),
    ByCaseName {});

// A lamp that was never set reads as none, has level 0 and shownDb -1, lets mouse clicks through
// to what lies beneath, and reports itself as static text to accessibility clients.
TEST (GainReductionLamp, StartsDarkAndSilentToTheMouse)
{
    VeskEditor::GrLamp lamp;

    EXPECT_EQ (lamp.getTitle(), "Gain reduction");
    EXPECT_EQ (lamp.getDescription(), "Gain reduction: none");
    EXPECT_TRUE (lamp.getHelpText().startsWith ("Glows brighter"));
    EXPECT_EQ (lamp.shownDb, -1);
    EXPECT_EQ (lamp.level, 0.0f);

    // Both flags start true, so if the call left them untouched the EXPECT_FALSE checks would
    // catch it.
    bool interceptsSelf = true, interceptsChildren = true;
    lamp.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);
    EXPECT_FALSE (interceptsChildren);

    auto handler = lamp.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
}

// A step of 0.0039 from 0 is dropped, but a step of 0.004 is taken. Going back from 0.004 to 0 is
// also a 0.004 step, so it is taken too.
TEST (GainReductionLamp, IgnoresLevelStepsBelowFourThousandths)
{
    VeskEditor::GrLamp lamp;

    lamp.setLevel (0.0039f, 0.0f);
    EXPECT_EQ (lamp.level, 0.0f);
    lamp.setLevel (0.004f, 0.0f);
    EXPECT_EQ (lamp.level, 0.004f);
    lamp.setLevel (0.0f, 0.0f);
    EXPECT_EQ (lamp.level, 0.0f);
}

// Calls the lamp's own paint on an image the size of the lamp, with no parent and no children
// involved.
juce::Image paintLamp (VeskEditor::GrLamp& lamp)
{
    juce::Image image (juce::Image::ARGB, lamp.getWidth(), lamp.getHeight(), true);
    juce::Graphics g (image);
    lamp.paint (g);
    return image;
}

TEST (GainReductionLamp, PaintsADarkOrGlowingCoreAndNothingInArtMode)
{
    VeskEditor::GrLamp lamp;
    lamp.setSize (48, 48);

    // A point in the core below and right of the highlight.
    EXPECT_TRUE (near (paintLamp (lamp).getPixelAt (28, 28), VeskEditor::slate));
    // While dark, the corner at (2, 2) stays fully transparent.
    EXPECT_EQ (paintLamp (lamp).getPixelAt (2, 2).getAlpha(), 0); // no halo while dark

    // At full level and 20 dB, the core turns to glow, and a pixel above the core at (24, 9) picks
    // up some halo alpha.
    lamp.setLevel (1.0f, 20.0f);
    const auto lit = paintLamp (lamp);
    EXPECT_TRUE (near (lit.getPixelAt (28, 28), VeskEditor::glow));
    EXPECT_GT (lit.getPixelAt (24, 9).getAlpha(), 0); // the halo reaches past the core

    // In art mode the lamp paints nothing at all. Every fourth pixel in each direction is sampled,
    // which is 144 points.
    lamp.artMode = true;
    const auto hidden = paintLamp (lamp);

    for (int y = 0; y < 48; y += 4)
        for (int x = 0; x < 48; x += 4)
            ASSERT_EQ (hidden.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

//==============================================================================
// The fallback look's tick and the scene look's lamp text.

class FallbackTick : public ::testing::Test
{
protected:
    // The picture is removed before the editor is built, so the editor comes up in the fallback
    // look. Stopping the ticker leaves each test in control of time through tick().
    void SetUp() override
    {
        vesk::test::ArtWithGaps art;
        art.remove ("puff");
        editor = std::make_unique<VeskEditor> (processor);
        inside (*editor).ticker.stopTimer();
        ASSERT_FALSE (editor->hasArt());
    }

    // Fills all four meter fields and then bumps blockCount. A tick only takes the fields when it
    // sees the count change.
    void block (float grDb)
    {
        processor.grMaxDb = grDb;
        processor.lowPeak = 0.5f;
        processor.midPeak = 0.5f;
        processor.highPeak = 0.5f;
        ++processor.blockCount;
    }

    VeskProcessor processor;
    std::unique_ptr<VeskEditor> editor;
};

TEST_F (FallbackTick, LampRisesFastTowardsTheGainReduction)
{
    block (20.0f);
    editor->tick (0.03f);
    // One 0.03 s tick toward 20 dB, which is a full glow, reaches 1 - e^-1 ≈ 0.632. That implies a
    // 0.03 s rise time constant.
    EXPECT_NEAR (inside (*editor).lampSmooth, 1.0f - std::exp (-1.0f), 1.0e-5f);
    EXPECT_EQ (inside (*editor).lamp.getDescription(), "Gain reduction: 20 decibels");

    // The band peaks are thrown away; the gain reduction is taken.
    EXPECT_EQ (processor.lowPeak.load(), 0.0f);
    EXPECT_EQ (processor.midPeak.load(), 0.0f);
    EXPECT_EQ (processor.highPeak.load(), 0.0f);
    EXPECT_EQ (processor.grMaxDb.load(), 0.0f);
}

TEST_F (FallbackTick, FiveDecibelsAimAtAPartialGlow)
{
    for (int i = 0; i < 200; ++i)
    {
        block (5.0f);
        editor->tick (1.0f / 30.0f);
    }

    // 200 ticks of 1/30 s is about 6.7 s, long enough to settle. The expected target is (5 /
    // 20)^0.6 ≈ 0.435.
    EXPECT_NEAR (inside (*editor).lampSmooth, std::pow (0.25f, 0.6f), 1.0e-3f);
    // The lamp may trail the smoothed value by up to its 0.004 dead band.
    EXPECT_NEAR (inside (*editor).lamp.level, inside (*editor).lampSmooth, 0.004f);
    EXPECT_EQ (inside (*editor).lamp.getDescription(), "Gain reduction: 5 decibels");
}

TEST_F (FallbackTick, ATickWithoutANewBlockShowsNoGainReduction)
{
    block (20.0f);
    editor->tick (0.1f);
    const auto lit = inside (*editor).lampSmooth;

    // blockCount is left unchanged, so the tick ignores the new value. The lamp falls by e^-1 over
    // 0.18 s, which is the fall time constant, and its text reads none.
    processor.grMaxDb = 20.0f; // raised, but no block counted
    editor->tick (0.18f);
    EXPECT_NEAR (inside (*editor).lampSmooth, lit * std::exp (-1.0f), 1.0e-4f);
    EXPECT_EQ (inside (*editor).lamp.getDescription(), "Gain reduction: none");
}

// The whole 560 × 420 editor is painted in the fallback look, and the pixels are checked in the
// wall band starting at y = 372.
TEST_F (FallbackTick, TheWallHasFourRowsOfJitteredBricksUnderAShadow)
{
    juce::Image image (juce::Image::ARGB, 560, 420, true);

    {
        juce::Graphics g (image);
        editor->paint (g);
    }

    // A positive jitter brightens by twice its value and a negative one darkens by twice its size
    // (jitter -0.1 gives darker(0.2)). The result is then blended a quarter of the way toward
    // slate.
    const auto brickColour = [] (float jitter) {
        const auto base = jitter >= 0.0f ? VeskEditor::brick.brighter (2.0f * jitter)
                                         : VeskEditor::brick.darker (-2.0f * jitter);
        return base.interpolatedWith (VeskEditor::slate, 0.25f);
    };

    // Below the shadow: row 2 (index 14 + 3 j) and row 3 (shifted, 21 + 3 j).
    EXPECT_TRUE (near (image.getPixelAt (17, 372 + 31), brickColour (VeskEditor::brickJitter[3])));
    EXPECT_TRUE (near (image.getPixelAt (51, 372 + 31), brickColour (VeskEditor::brickJitter[6])));
    EXPECT_TRUE (near (image.getPixelAt (5, 372 + 43), brickColour (VeskEditor::brickJitter[10])));
    EXPECT_TRUE (near (image.getPixelAt (34, 372 + 43), brickColour (VeskEditor::brickJitter[2])));

    // Mortar between two bricks and between two rows.
    EXPECT_TRUE (near (image.getPixelAt (34, 372 + 31), VeskEditor::mortar));
    EXPECT_TRUE (near (image.getPixelAt (17, 372 + 36), VeskEditor::mortar));

    // The shadow darkens the top.
    EXPECT_TRUE (near (image.getPixelAt (17, 372), bk::Palette::ink, 3));
}

// A zero width, a zero height and a negative width each leave the image fully transparent. Every
// third pixel is sampled.
TEST (Walls, AnAreaWithoutSizeDrawsNothing)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);

    VeskEditor::drawWalls (g, { 0, 0, 40, 0 });
    VeskEditor::drawWalls (g, { 0, 0, 0, 40 });
    VeskEditor::drawWalls (g, { 0, 0, -10, 40 });

    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

// The area covers x 20 to 119 and y 40 to 63. The checks just outside it are at x 19, x 121, y 39
// and y 65, and the check inside at (60, 60) must be fully opaque.
TEST (Walls, StayInsideTheirArea)
{
    juce::Image image (juce::Image::ARGB, 200, 100, true);

    {
        juce::Graphics g (image);
        VeskEditor::drawWalls (g, { 20, 40, 100, 24 });
    }

    EXPECT_EQ (image.getPixelAt (19, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (121, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (60, 39).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (60, 65).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (60, 60).getAlpha(), 255);
}

// With the full art present, the lamp text follows the held gain reduction. One block of 7.4 dB
// reads as 7 decibels. Sixty block-free ticks of 1/60 s (one second) then let it fall to none.
TEST (SceneLamp, TellsTheHeldGainReductionWhileAudioPlays)
{
    VeskProcessor processor;
    VeskEditor editor (processor);
    inside (editor).ticker.stopTimer();
    ASSERT_TRUE (editor.hasArt());

    processor.grMaxDb = 7.4f;
    processor.lowPeak = 0.5f;
    ++processor.blockCount;
    editor.tick (1.0f / 60.0f);
    EXPECT_EQ (inside (editor).lamp.getDescription(), "Gain reduction: 7 decibels");

    // Audio stops: the held value falls away and the lamp tells none.
    for (int i = 0; i < 60; ++i)
        editor.tick (1.0f / 60.0f);

    EXPECT_EQ (inside (editor).lamp.getDescription(), "Gain reduction: none");
}

//==============================================================================
// The slate knob.

struct KnobCase
{
    const char* name;
    bool enabled;
    float position;
    juce::Colour track, arc;
};

void PrintTo (const KnobCase& c, std::ostream* os) { *os << c.name; }

class SlateKnob : public ::testing::TestWithParam<KnobCase>
{};

TEST_P (SlateKnob, DrawsTrackValueArcAndPointer)
{
    const auto& c = GetParam();
    VeskEditor::SlateLook look;
    juce::Slider slider;
    slider.setEnabled (c.enabled);

    juce::Image image (juce::Image::ARGB, 112, 112, true);

    {
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 112, 112, c.position, 0.0f, juce::MathConstants<float>::pi, slider);
    }

    // Box 100 wide inside the 6-pixel margin: R 50, stroke 7, arc radius 46.5
    // about the centre (56, 56); the sweep runs from 12 o'clock to 6 o'clock.
    const auto onArc = [&] (float angle) {
        // Turns an angle measured clockwise from 12 o'clock into a pixel on the arc's centre line.
        return image.getPixelAt (juce::roundToInt (56.0f + 46.5f * std::sin (angle)),
                                 juce::roundToInt (56.0f - 46.5f * std::cos (angle)));
    };

    // 0.05 rad lies just after the start of the sweep. It shows the value colour once the position
    // is above zero, and the track colour at zero.
    EXPECT_TRUE (near (onArc (0.05f), c.position > 0.0f ? c.arc : c.track));
    // 3.0 rad lies past the largest value tested (0.5 × π ≈ 1.57), so it always shows track.
    EXPECT_TRUE (near (onArc (3.0f), c.track));
    // -0.5 rad lies before the sweep's start, where nothing is drawn.
    EXPECT_EQ (onArc (-0.5f).getAlpha(), 0); // outside the sweep

    // Body in the panel colour; the pointer stands on the value's angle.
    EXPECT_TRUE (near (image.getPixelAt (56 - 12, 56 + 12), bk::Palette::panel));
    // The sweep runs from 0 to π, so the value's angle is position × π. For 0.5 that is π/2, and
    // the pointer point at radius 26 falls at (82, 56).
    const auto pointerAngle = c.position * juce::MathConstants<float>::pi;
    EXPECT_TRUE (near (image.getPixelAt (juce::roundToInt (56.0f + 26.0f * std::sin (pointerAngle)),
                                         juce::roundToInt (56.0f - 26.0f * std::cos (pointerAngle))),
                       bk::Palette::cream));
}

// A disabled slider swaps both the track and the arc to the kit's muted colours.
INSTANTIATE_TEST_SUITE_P (
    States, SlateKnob,
    ::testing::Values (KnobCase { "EnabledAtZero", true, 0.0f, VeskEditor::slate, VeskEditor::slateLight },
                       KnobCase { "EnabledHalfway", true, 0.5f, VeskEditor::slate, VeskEditor::slateLight },
                       KnobCase { "DisabledHalfway", false, 0.5f, bk::Palette::line, bk::Palette::dim }),
    ByCaseName {});

} // namespace
