/*
 * Tests bk::Knob, a component that holds a rotary slider bound to a processor parameter, a caption
 * label and a ValueWindow shown on hover. KnobFixture binds a knob to the "level" parameter of a
 * ParameterProcessor. setArt with a Skin then decides whether the caption, the slider's text box
 * and the hover window appear, which art item the slider names, and the rotary sweep taken from
 * the manifest's knob entry. Parameterised suites cover layout sizes, art combinations and
 * manifest sweeps, while single tests cover binding, hover timing and resetting to the plain knob.
 */
#include "WidgetFixtures.h"

#include "editor-kit/Knob.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using bk::test::operator<<;

using bk::test::FakeResources;
using bk::test::makePng;
using bk::test::ParameterProcessor;
using bk::test::TestArt;

// Float constants for degrees to radians and for one full turn; the sweep cases build their
// expected angles from these same floats so the results can be compared exactly.
constexpr float degree = 0.017453292f;
constexpr float turn = 6.2831855f;
constexpr float pi = juce::MathConstants<float>::pi;

// Returns the first child of parent that casts to Type, or null; labelOf and windowOf dereference
// the result, so they need the knob to own such a child.
template <typename Type>
Type* childOf (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<Type*> (child))
            return found;

    return nullptr;
}

juce::Label& labelOf (bk::Knob& knob) { return *childOf<juce::Label> (knob); }
bk::ValueWindow& windowOf (bk::Knob& knob) { return *childOf<bk::ValueWindow> (knob); }

// Knob art with an optional panel picture and knob manifest entries.
TestArt knobArt (bool withPanel, const std::string& knobJson = {})
{
    // knob_png is always added, the panel picture only on request, and the manifest only when
    // knobJson is non-empty, wrapped as its "knob" entry.
    return TestArt ([&] (FakeResources& resources) {
        resources.add ("knob_png", makePng (8, 8, juce::Colours::red));

        if (withPanel)
            resources.add ("panel_png", makePng (8, 8, juce::Colours::blue));

        if (! knobJson.empty())
            resources.add ("art_json", R"({"knob": )" + knobJson + "}");
    });
}

struct KnobFixture : ::testing::Test
{
    ParameterProcessor processor;
    // Bound to the processor's "level" parameter, which these tests read as ranging up to 100 with
    // a default of 35.
    bk::Knob knob { processor.state, "level", "Level" };
};

//==============================================================================
struct LayoutCase
{
    const char* name;
    int width, height;
    bool labelVisible;
    juce::Rectangle<int> label, slider, window;
};

struct KnobLayout : KnobFixture, ::testing::WithParamInterface<LayoutCase>
{};

TEST_P (KnobLayout, PlacesCaptionDialAndValueWindow)
{
    const auto& c = GetParam();
    knob.setLabelVisible (c.labelVisible);
    knob.setSize (c.width, c.height);

    if (c.labelVisible)
    {
        EXPECT_EQ (labelOf (knob).getBounds(), c.label);
    }

    EXPECT_EQ (knob.slider.getBounds(), c.slider);
    EXPECT_EQ (windowOf (knob).getBounds(), c.window);
}

// A knob only 12 high gives all its height to the caption, leaving a zero-height slider and window
// at y 12.
INSTANTIATE_TEST_SUITE_P (Sizes, KnobLayout, ::testing::Values (
                                                 // y = 18 + 42.56 + 24.64, height 26.88
                                                 LayoutCase { "Captioned", 100, 130, true, { 0, 0, 100, 18 }, { 0, 18, 100, 112 }, { 19, 85, 62, 27 } },
                                                 // y = 49.4 + 28.6, height 31.2
                                                 LayoutCase { "Uncaptioned", 100, 130, false, {}, { 0, 0, 100, 130 }, { 19, 78, 62, 31 } }, LayoutCase { "ShorterThanTheCaption", 100, 12, true, { 0, 0, 100, 12 }, { 0, 12, 100, 0 }, { 19, 12, 62, 0 } },
                                                 // 0.62 x 75 = 46.5 and x = 14.25: halves go to the even neighbour
                                                 LayoutCase { "HalfPixelWidth", 75, 100, false, {}, { 0, 0, 75, 100 }, { 14, 60, 46, 24 } }),
                          bk::test::CaseName());

//==============================================================================
TEST_F (KnobFixture, StartsPlainAndBoundToItsParameter)
{
    // Without art the slider keeps a rotary drag style with an editable 72 x 18 text box below it,
    // and the caption shows while the hover window does not.
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.slider.isTextBoxEditable());
    EXPECT_EQ (knob.slider.getTextBoxWidth(), 72);
    EXPECT_EQ (knob.slider.getTextBoxHeight(), 18);
    EXPECT_EQ (knob.slider.getTitle(), "Level");
    EXPECT_EQ (knob.slider.getDescription(), "Level");
    EXPECT_EQ (labelOf (knob).getText(), "Level");
    EXPECT_TRUE (labelOf (knob).isVisible());
    EXPECT_EQ (windowOf (knob).getTitle(), "Level");
    EXPECT_FALSE (windowOf (knob).isVisible());
    EXPECT_FALSE (knob.hasKnobArt());

    // The binding works both ways: a parameter change moves the slider, and a synchronous slider
    // change writes back to the processor.
    EXPECT_DOUBLE_EQ (knob.slider.getMaximum(), 100.0);
    EXPECT_NEAR (knob.slider.getValue(), 35.0, 1.0e-4);
    processor.set ("level", 80.0f);
    EXPECT_NEAR (knob.slider.getValue(), 80.0, 1.0e-4);
    knob.slider.setValue (20.0, juce::sendNotificationSync);
    EXPECT_NEAR (processor.get ("level"), 20.0f, 1.0e-4f);
}

TEST (Knob, UnknownParameterLeavesAWorkingUnboundSlider)
{
    ParameterProcessor processor;
    // An id the state lacks leaves the slider unbound; it still takes values and setArt still
    // runs, while the real parameter stays at its default of 35.
    bk::Knob knob (processor.state, "missing", "Gone");
    auto art = knobArt (false);

    knob.setArt (&art.skin, "knob");
    knob.setSize (80, 100);
    knob.slider.setValue (3.0);

    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 3.0);
    EXPECT_NEAR (processor.get ("level"), 35.0f, 1.0e-4f);
}

//==============================================================================
struct ArtCase
{
    const char* name;
    bool withArt, withPanel;
    bool labelVisible, textBox;
};

struct KnobArtModes : KnobFixture, ::testing::WithParamInterface<ArtCase>
{};

TEST_P (KnobArtModes, DecideCaptionTextBoxAndHover)
{
    const auto& c = GetParam();
    auto art = TestArt ([&] (FakeResources& resources) {
        if (c.withArt)
            resources.add ("knob_png", makePng (8, 8, juce::Colours::red));

        if (c.withPanel)
            resources.add ("panel_png", makePng (8, 8, juce::Colours::blue));
    });

    knob.setSize (100, 130);
    knob.setArt (&art.skin, "knob");

    // Knob art removes the text box, and panel art also hides the caption; the hover window opens
    // only with knob art, whatever the panel does.
    EXPECT_EQ (knob.hasKnobArt(), c.withArt);
    EXPECT_EQ (labelOf (knob).isVisible(), c.labelVisible);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), c.textBox ? juce::Slider::TextBoxBelow : juce::Slider::NoTextBox);
    // The slider sits below the 18-pixel caption only while the caption is visible.
    EXPECT_EQ (knob.slider.getY(), c.labelVisible ? 18 : 0);

    knob.mouseEnter (bk::test::mouseEventFor (knob));
    EXPECT_EQ (windowOf (knob).isVisible(), c.withArt);
}

INSTANTIATE_TEST_SUITE_P (Skins, KnobArtModes, ::testing::Values (ArtCase { "KnobArt", true, false, true, false }, ArtCase { "KnobArtOnAPanel", true, true, false, false }, ArtCase { "PanelOnly", false, true, true, true }, ArtCase { "NoArt", false, false, true, true }),
                          bk::test::CaseName());

TEST_F (KnobFixture, ArtNamedByTheCallerAndNullSkinsFallBackToThePlainKnob)
{
    auto art = knobArt (true);

    // Only knob_png exists, so the name "dial" finds no art, yet the name is still stored on the
    // slider as "bkKnobArt" for the look to read.
    knob.setArt (&art.skin, "dial");
    EXPECT_FALSE (knob.hasKnobArt());
    EXPECT_EQ (knob.slider.getProperties()["bkKnobArt"].toString(), "dial");

    knob.setArt (&art.skin, "knob");
    ASSERT_TRUE (knob.hasKnobArt());
    knob.mouseEnter (bk::test::mouseEventFor (knob));
    ASSERT_TRUE (windowOf (knob).isVisible());

    // A null skin returns the knob to its plain mode: the hover window closes, and the caption and
    // the 72-pixel text box come back.
    knob.setArt (nullptr, "knob");
    EXPECT_FALSE (knob.hasKnobArt());
    EXPECT_FALSE (windowOf (knob).isVisible());
    EXPECT_TRUE (labelOf (knob).isVisible());
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (knob.slider.getTextBoxWidth(), 72);

    // A default Skin, built without a store, also counts as having no knob art.
    const bk::Skin unbound;
    knob.setArt (&unbound, "knob");
    EXPECT_FALSE (knob.hasKnobArt());
}

//==============================================================================
TEST_F (KnobFixture, HoverWindowShowsTheParameterTextAndFollowsIt)
{
    auto art = knobArt (false);
    knob.setSize (100, 130);
    knob.setArt (&art.skin, "knob");
    auto& window = windowOf (knob);

    knob.mouseEnter (bk::test::mouseEventFor (knob));
    EXPECT_TRUE (window.isVisible());
    // The description joins the knob's name and the parameter's text, and it follows later
    // parameter changes without another hover.
    EXPECT_EQ (window.getDescription(), "Level: 35.0");

    processor.set ("level", 62.5f);
    EXPECT_EQ (window.getDescription(), "Level: 62.5");

    // The pointer is nowhere near a knob that is not on screen.
    knob.mouseExit (bk::test::mouseEventFor (knob));
    EXPECT_FALSE (window.isVisible());
}

TEST_F (KnobFixture, HoverWishWaitsForTheNextEntry)
{
    auto art = knobArt (false);
    auto& window = windowOf (knob);
    knob.setShowValueOnHover (false);
    knob.setArt (&art.skin, "knob");

    // Turning hover off does not bring back the text box, which depends on the art alone.
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    knob.mouseEnter (bk::test::mouseEventFor (knob));
    EXPECT_FALSE (window.isVisible());

    // Turning hover back on waits for the next mouse entry, while turning it off closes the window
    // at once.
    knob.setShowValueOnHover (true);
    EXPECT_FALSE (window.isVisible());
    knob.mouseEnter (bk::test::mouseEventFor (knob));
    EXPECT_TRUE (window.isVisible());

    knob.setShowValueOnHover (false);
    EXPECT_FALSE (window.isVisible());
}

//==============================================================================
struct SweepCase
{
    const char* name;
    std::string knobJson; // the manifest's "knob" object; empty: none
    bool changed;         // false: the slider keeps its own sweep
    float start, end;     // expected when changed
};

struct KnobSweep : KnobFixture, ::testing::WithParamInterface<SweepCase>
{};

// The slider's default sweep is 1.2 pi to 2.8 pi; a usable manifest entry replaces it, and every
// result keeps stopAtEnd.
TEST_P (KnobSweep, ComesFromTheManifestLiftedIntoTheFirstTurn)
{
    const auto& c = GetParam();
    auto art = knobArt (false, c.knobJson);

    knob.setArt (&art.skin, "knob");
    const auto sweep = knob.slider.getRotaryParameters();

    // Negative starts are expected to be lifted by adding one turn at a time, so the floats match
    // only if the knob adds its turns in the same order; -360 degrees is lifted once, to about
    // zero.
    EXPECT_EQ (sweep.startAngleRadians, c.changed ? c.start : pi * 1.2f);
    EXPECT_EQ (sweep.endAngleRadians, c.changed ? c.end : pi * 2.8f);
    EXPECT_TRUE (sweep.stopAtEnd);
}

// Each rejected case keeps the default: a missing end, an end below the start, a value past float
// range, huge equal ends, or a span of more than one turn.
INSTANTIATE_TEST_SUITE_P (Manifests, KnobSweep, ::testing::Values (
                                                    // The kit's shared sweep: 210 to 510 degrees, exactly as a turn at a time gives it.
                                                    SweepCase { "Shared", R"({"startDegrees": -150, "endDegrees": 150})", true, -150.0f * degree + turn, 150.0f * degree + turn }, SweepCase { "AlreadyPositive", R"({"startDegrees": 30, "endDegrees": 300})", true, 30.0f * degree, 300.0f * degree }, SweepCase { "ThreeTurnsDown", R"({"startDegrees": -800, "endDegrees": -700})", true, ((-800.0f * degree + turn) + turn) + turn, ((-700.0f * degree + turn) + turn) + turn }, SweepCase { "StartAtMinusOneTurn", R"({"startDegrees": -360, "endDegrees": 0})", true, -360.0f * degree + turn, 0.0f * degree + turn }, SweepCase { "OneAngleOnly", R"({"startDegrees": -150})", false, 0, 0 }, SweepCase { "EndBelowStart", R"({"startDegrees": 90, "endDegrees": 30})", false, 0, 0 }, SweepCase { "NoKnobEntry", "", false, 0, 0 }, SweepCase { "InfiniteStart", R"({"startDegrees": -1e39, "endDegrees": 150})", false, 0, 0 }, SweepCase { "InfiniteEnd", R"({"startDegrees": -150, "endDegrees": 1e39})", false, 0, 0 }, SweepCase { "HugeEqualEnds", R"({"startDegrees": -1e30, "endDegrees": -1e30})", false, 0, 0 }, SweepCase { "MoreThanATurn", R"({"startDegrees": -1e12, "endDegrees": 0})", false, 0, 0 }, SweepCase { "HugePositiveSpan", R"({"startDegrees": 0, "endDegrees": 1e30})", false, 0, 0 }),
                          bk::test::CaseName());

// The test only requires a start in [0, turn), a finite end, and the 300-degree span kept to
// within 0.01 radians or 0.1% of itself.
TEST_F (KnobFixture, FarNegativeStartsAreLiftedWithoutStepping)
{
    struct Case
    {
        const char* json;
        float span;
    };

    // Eleven thousand turns down: lifted in one step, keeping the span.
    for (const auto& c : { Case { R"({"startDegrees": -4000000, "endDegrees": -3999700})", 300.0f * degree } })
    {
        SCOPED_TRACE (c.json);
        auto art = knobArt (false, c.json);

        knob.setArt (&art.skin, "knob");
        const auto sweep = knob.slider.getRotaryParameters();

        EXPECT_GE (sweep.startAngleRadians, 0.0f);
        EXPECT_LT (sweep.startAngleRadians, turn);
        EXPECT_TRUE (std::isfinite (sweep.endAngleRadians));
        EXPECT_NEAR (sweep.endAngleRadians - sweep.startAngleRadians, c.span, juce::jmax (0.01f, c.span * 1.0e-3f));
    }
}

TEST_F (KnobFixture, AFallbackSweepRunningBackwardsIsLeftAlone)
{
    // A sweep from 2 down to 1 radian with stopAtEnd off survives because this art has no knob
    // manifest entry.
    knob.slider.setRotaryParameters (2.0f, 1.0f, false);
    auto art = knobArt (false);

    knob.setArt (&art.skin, "knob");

    EXPECT_EQ (knob.slider.getRotaryParameters().startAngleRadians, 2.0f);
    EXPECT_EQ (knob.slider.getRotaryParameters().endAngleRadians, 1.0f);
}

} // namespace
