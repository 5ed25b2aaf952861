/*
 * Tests four small display widgets from editor-kit: ValueWindow, Lamp, Lane and DevReadout. Each
 * widget is painted through paintOf into a transparent image and checked at chosen pixels, with
 * the geometry worked out next to the checks. Each is also checked for its accessible title,
 * description and role. Skins come from TestArt. The resources present (bezel, panel, cell strips
 * and a common_json manifest) decide whether a widget draws its art or its own fallback shapes.
 */
#include "WidgetFixtures.h"

#include "editor-kit/DevReadout.h"
#include "editor-kit/Lamp.h"
#include "editor-kit/Lane.h"
#include "editor-kit/Palette.h"
#include "editor-kit/ValueWindow.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using bk::test::operator<<;

using bk::Palette;
using bk::test::cellColour;
using bk::test::FakeResources;
using bk::test::makePng;
using bk::test::makeStripPng;
using bk::test::paintOf;
using bk::test::TestArt;

// One setState call and the accessible description expected after it.
struct StateStep
{
    int state;
    const char* text;
    const char* description;
};

// Shared check that a widget reads as static text: it cannot be pressed and offers no value or
// text interface, so assistive tools only read its title and description.
template <typename Widget>
void expectStaticText (Widget& component)
{
    const auto handler = component.createAccessibilityHandler();
    // ASSERT inside a helper returns from the helper only, so the calling test goes on after a
    // null handler.
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::press));
    EXPECT_EQ (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getTextInterface(), nullptr);
}

//==============================================================================
TEST (ValueWindow, DescribesItsValueAsStaticText)
{
    bk::ValueWindow window ("Drive");

    EXPECT_EQ (window.getTitle(), "Drive");
    EXPECT_EQ (window.getDescription(), "");
    // Each flag starts at the opposite of the expected answer, so the checks prove the call wrote
    // it.
    bool clicks = false, childClicks = true;
    window.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks);
    EXPECT_FALSE (childClicks);
    expectStaticText (window);

    // Each step sets the value text and an optional description. A non-empty description replaces
    // the text after "Drive: ", and the third step shows that an empty one brings the plain text
    // back.
    const std::vector<std::pair<std::pair<const char*, const char*>, const char*>> steps {
        { { "12.5", "" }, "Drive: 12.5" },
        { { "12.5", "twelve and a half" }, "Drive: twelve and a half" },
        { { "12.5", "" }, "Drive: 12.5" },
        { { "-3", "" }, "Drive: -3" },
    };

    for (const auto& [texts, description] : steps)
    {
        window.setText (texts.first, texts.second);
        EXPECT_EQ (window.getDescription(), description);
    }
}

// bezel and panel say which resources the skin holds; boxDrawn says whether the fallback box is
// expected.
struct WindowArt
{
    const char* name;
    bool bezel, panel;
    bool boxDrawn;
};

struct ValueWindowBackground : ::testing::TestWithParam<WindowArt>
{};

TEST_P (ValueWindowBackground, IsTheBezelTheBoxOrNothing)
{
    const auto& c = GetParam();
    auto art = TestArt ([&] (FakeResources& resources) {
        if (c.bezel)
            resources.add ("bezel_png", makePng (10, 4, juce::Colours::blue));

        if (c.panel)
            resources.add ("panel_png", makePng (10, 4, juce::Colours::red));
    });

    bk::ValueWindow window ("Drive");
    window.skin = &art.skin;
    window.setSize (60, 24);
    const auto image = paintOf (window);

    // A bezel, when present, fills the whole window, even when a panel is present as well.
    if (c.bezel)
    {
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::blue);
        EXPECT_EQ (image.getPixelAt (30, 12), juce::Colours::blue);
    }
    else if (c.boxDrawn)
    {
        // Fallback box: fill of ink darkened by 0.4 and a line-coloured border on the top edge.
        // Its rounded corners leave the corner pixel partly transparent.
        EXPECT_EQ (image.getPixelAt (30, 12), Palette::ink.darker (0.4f));
        EXPECT_EQ (image.getPixelAt (30, 0), Palette::line);
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255); // rounded corner
    }
    else
    {
        // With a panel and no bezel, the window leaves its background to the panel art and draws
        // nothing there.
        EXPECT_TRUE (image.getPixelAt (30, 12).isTransparent());
        EXPECT_TRUE (image.getPixelAt (30, 0).isTransparent());
    }
}

INSTANTIATE_TEST_SUITE_P (Skins, ValueWindowBackground, ::testing::Values (WindowArt { "Bezel", true, false, false }, WindowArt { "BezelOverAPanel", true, true, false }, WindowArt { "PanelOnly", false, true, false }, WindowArt { "NoArt", false, false, true }),
                          bk::test::CaseName());

TEST (ValueWindow, WithoutASkinDrawsTheBox)
{
    bk::ValueWindow window ("Drive");
    window.setSize (60, 24);
    // With no skin set at all, the window still draws the fallback box.
    EXPECT_EQ (paintOf (window).getPixelAt (30, 12), Palette::ink.darker (0.4f));
}

TEST (ValueWindow, TextTakesTheMiddleBandInGlyphs)
{
    // Cells of 10 x 20; over a panel, so nothing else is drawn.
    auto art = TestArt ([] (FakeResources& resources) {
        // Ten cells, one for each character of the order string, so "1" and "2" map to cells 1 and
        // 2.
        resources.add ("glyphs_png", makeStripPng (10, 20, 10));
        resources.add ("panel_png", makePng (4, 4, juce::Colours::red));
        resources.add ("common_json", std::string (R"({"glyphs": {"order": "0123456789"}})"));
    });

    bk::ValueWindow window ("Drive");
    window.skin = &art.skin;
    window.setSize (100, 40);
    window.setText ("12", {});
    const auto image = paintOf (window);

    // Band from (6, 7.6), 88 x 24.8: cells 12.4 wide, centred from x 37.6.
    EXPECT_EQ (image.getPixelAt (44, 20), cellColour (1));
    EXPECT_EQ (image.getPixelAt (56, 20), cellColour (2));
    EXPECT_EQ (image.getPixelAt (44, 8), cellColour (1));
    EXPECT_EQ (image.getPixelAt (44, 31), cellColour (1));
    // Columns 36 and 63 fall just outside the two cells, and rows 6 and 33 just outside the band
    // from 7.6 to 32.4.
    EXPECT_TRUE (image.getPixelAt (36, 20).isTransparent());
    EXPECT_TRUE (image.getPixelAt (63, 20).isTransparent());
    EXPECT_TRUE (image.getPixelAt (44, 6).isTransparent());
    EXPECT_TRUE (image.getPixelAt (44, 33).isTransparent());
}

TEST (ValueWindow, DimmedTextIsSetInTheDimColour)
{
    bk::ValueWindow window ("Drive");
    window.setSize (120, 60);
    window.setText ("888", {});

    // Repaints on each call so the count follows the current dimmed state; exact colour matches
    // avoid depending on glyph shapes.
    const auto countPixels = [&] (juce::Colour colour) {
        const auto image = paintOf (window);
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) == colour ? 1 : 0;

        return count;
    };

    EXPECT_GT (countPixels (Palette::cream), 0);
    EXPECT_EQ (countPixels (Palette::dim), 0);

    window.setDimmed (true);
    EXPECT_EQ (countPixels (Palette::cream), 0);
    EXPECT_GT (countPixels (Palette::dim), 0);
}

//==============================================================================
TEST (Lamp, DescribesItsStateAsStaticText)
{
    bk::Lamp lamp ("Gain reduction");

    EXPECT_EQ (lamp.getTitle(), "Gain reduction");
    EXPECT_EQ (lamp.getDescription(), "Gain reduction: off");
    // Both flags start true, so false proves the lamp lets clicks pass through.
    bool clicks = true, childClicks = true;
    lamp.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    expectStaticText (lamp);

    // The rows show that an empty text reads as "off" whatever the state. Any given text is used
    // as it is, even for state 0, and repeating a step leaves the description unchanged.
    for (const auto& step : { StateStep { 1, "", "Gain reduction: off" },
                              StateStep { 2, "limiting", "Gain reduction: limiting" },
                              StateStep { 2, "limiting", "Gain reduction: limiting" },
                              StateStep { 7, "", "Gain reduction: off" },
                              StateStep { 0, "idle", "Gain reduction: idle" } })
    {
        lamp.setState (step.state, step.text);
        EXPECT_EQ (lamp.getDescription(), step.description) << "state " << step.state;
    }
}

// Expected bulb colour for a state.
struct LampColour
{
    const char* name;
    int state;
    juce::Colour colour;
};

struct PaintedLamp : ::testing::TestWithParam<LampColour>
{};

TEST_P (PaintedLamp, IsABulbWithAHaloWhenLit)
{
    const auto& c = GetParam();
    bk::Lamp lamp ("Lamp");
    lamp.setSize (40, 20);
    lamp.setState (c.state, {});
    const auto image = paintOf (lamp);

    // d = 20: body 15.2 across from (12.4, 2.4), halo 20.8 across, rim 1.2 thick.
    EXPECT_TRUE (bk::test::closeTo (image.getPixelAt (20, 10), c.colour));
    EXPECT_TRUE (bk::test::closeTo (image.getPixelAt (16, 10), c.colour));

    const auto halo = image.getPixelAt (29, 10); // 9.5 from the centre
    // x 31 lies 11.5 from the centre, past the halo's radius of 10.4.
    const auto outside = image.getPixelAt (31, 10);

    // An off lamp has no halo; a lit one draws it at about a quarter opacity (64 of 255) in the
    // bulb's hue, checked with wider tolerance after blending.
    if (c.state == 0)
    {
        EXPECT_TRUE (halo.isTransparent());
    }
    else
    {
        EXPECT_NEAR (halo.getAlpha(), 64, 2);
        EXPECT_TRUE (bk::test::closeTo (halo.withAlpha ((juce::uint8) 255), c.colour, 4));
    }

    EXPECT_TRUE (outside.isTransparent());

    // The rim darkens the body's edge.
    const auto rim = image.getPixelAt (27, 10); // 7.5 from the centre
    // 7.5 from the centre lies in the rim, which runs from 6.4 to the body's edge at 7.6.
    EXPECT_LT (rim.getBrightness(), c.colour.getBrightness());
}

// States 1 and 2 have their own colours; the rows expect every other lit state, negative ones
// included, to use accent.
INSTANTIATE_TEST_SUITE_P (States, PaintedLamp, ::testing::Values (LampColour { "Off", 0, Palette::line }, LampColour { "Amber", 1, Palette::amber }, LampColour { "Green", 2, Palette::green }, LampColour { "OtherStatesAreAccent", 7, Palette::accent }, LampColour { "NegativeStatesAreAccent", -1, Palette::accent }),
                          bk::test::CaseName());

struct LampFrame
{
    const char* name;
    int cells;          // of the strip, and the manifest's "frames.lamp" unless 0
    int manifestFrames; // 0: no entry (the strip counts as three cells)
    int state;
    int expectedCell;
};

struct LampStrip : ::testing::TestWithParam<LampFrame>
{};

TEST_P (LampStrip, ShowsTheStateCell)
{
    const auto& c = GetParam();
    auto art = TestArt ([&] (FakeResources& resources) {
        // Each cell is 10 x 10 and is stretched over the 20 x 20 lamp, so two opposite corners
        // show the same cell.
        resources.add ("lamp_png", makeStripPng (10, 10, c.cells));

        if (c.manifestFrames > 0)
            resources.add ("common_json", R"({"frames": {"lamp": )" + std::to_string (c.manifestFrames) + "}}");
    });

    bk::Lamp lamp ("Lamp");
    lamp.skin = &art.skin;
    lamp.setSize (20, 20);
    lamp.setState (c.state, {});
    const auto image = paintOf (lamp);

    EXPECT_EQ (image.getPixelAt (2, 2), cellColour (c.expectedCell));
    EXPECT_EQ (image.getPixelAt (17, 17), cellColour (c.expectedCell));
}

// The state is held to cells - 1. State 7 shows cell 2 of a three-cell strip and cell 3 of a
// four-cell strip, and a single-cell strip shows cell 0 for any state.
INSTANTIATE_TEST_SUITE_P (Strips, LampStrip, ::testing::Values (LampFrame { "OffIsTheFirstCell", 3, 3, 0, 0 }, LampFrame { "AmberCell", 3, 3, 1, 1 }, LampFrame { "GreenCell", 3, 3, 2, 2 }, LampFrame { "AccentClampedToThreeCells", 3, 3, 7, 2 }, LampFrame { "AccentCellOfAFourCellStrip", 4, 4, 7, 3 }, LampFrame { "ThreeCellsWhenTheManifestIsSilent", 3, 0, 2, 2 }, LampFrame { "SingleFrameStrip", 1, 1, 2, 0 }),
                          bk::test::CaseName());

TEST (Lamp, UndecodableArtFallsBackToTheBulb)
{
    // The resource exists but is not a PNG, so the lamp cannot decode it and must draw its own
    // bulb.
    auto art = TestArt ([] (FakeResources& resources) { resources.add ("lamp_png", std::string ("not a png")); });

    bk::Lamp lamp ("Lamp");
    lamp.skin = &art.skin;
    lamp.setSize (40, 20);
    lamp.setState (2, {});

    EXPECT_TRUE (bk::test::closeTo (paintOf (lamp).getPixelAt (20, 10), Palette::green));
}

//==============================================================================
struct LaneFixture : ::testing::Test
{
    // Height 20 gives an inset of 4.4 on each side (0.44 x 20 across), so the inner area runs from
    // 4.4 to 195.6, 191.2 wide.
    LaneFixture() { lane.setSize (200, 20); }

    // The bar's colour at a column of the inner area's middle row.
    bool barAt (int x) { return paintOf (lane).getPixelAt (x, 10) == lane.fillColour; }

    bk::Lane lane { "Level" };
};

TEST_F (LaneFixture, PlainBarGrowsFromTheLeftOfTheInnerArea)
{
    // Inner area from x 4.4, 191.2 wide: 0.25 reaches 52.2.
    lane.setValue (0.25f, {});
    const auto image = paintOf (lane);

    EXPECT_EQ (image.getPixelAt (5, 10), lane.fillColour);
    // 4.4 + 0.25 x 191.2 = 52.2, so column 51 is fully covered and 53 lies past the end.
    EXPECT_EQ (image.getPixelAt (51, 10), lane.fillColour);
    EXPECT_EQ (image.getPixelAt (53, 10), Palette::ink.darker (0.4f));
    EXPECT_EQ (image.getPixelAt (20, 5), lane.fillColour);  // inner top at 4.4
    EXPECT_EQ (image.getPixelAt (20, 14), lane.fillColour); // inner bottom at 15.6
    // Rows 3 and 16 lie outside the inner band and show the background.
    EXPECT_EQ (image.getPixelAt (20, 3), Palette::ink.darker (0.4f));
    EXPECT_EQ (image.getPixelAt (20, 16), Palette::ink.darker (0.4f));
}

TEST_F (LaneFixture, CentredBarGrowsFromTheMiddle)
{
    // A centred bar runs between the middle of the inner area (4.4 + 95.6 = 100) and the value's
    // position, on either side.
    lane.centred = true;
    lane.fillColour = Palette::green;

    lane.setValue (0.25f, {}); // 52.2 to 100
    EXPECT_FALSE (barAt (51));
    EXPECT_TRUE (barAt (53));
    EXPECT_TRUE (barAt (99));
    EXPECT_FALSE (barAt (100));

    lane.setValue (0.75f, {}); // 100 to 147.8
    EXPECT_FALSE (barAt (99));
    EXPECT_TRUE (barAt (100));
    EXPECT_TRUE (barAt (146));
    EXPECT_FALSE (barAt (148));

    // At 0.5 the centred bar has no length, so no green appears around the middle.
    lane.setValue (0.5f, {});
    const auto image = paintOf (lane);

    for (int x = 90; x < 110; ++x)
        EXPECT_NE (image.getPixelAt (x, 10), Palette::green) << x;
}

TEST_F (LaneFixture, TinyMovesWaitForSomethingToSay)
{
    // 0.5 ends exactly on the pixel edge at 100; 0.501 would cover a fifth of pixel 100.
    lane.setValue (0.5f, {});
    const auto before = paintOf (lane).getPixelAt (100, 10);

    lane.setValue (0.501f, {});
    // A move of under a pixel with no words is expected to change neither the picture nor the
    // description.
    EXPECT_EQ (paintOf (lane).getPixelAt (100, 10), before);
    EXPECT_EQ (lane.getDescription(), "");

    // The same value with words repaints and updates the description.
    lane.setValue (0.501f, "half");
    EXPECT_NE (paintOf (lane).getPixelAt (100, 10), before);
    EXPECT_EQ (lane.getDescription(), "Level: half");

    // A real move without words keeps the last description.
    lane.setValue (0.9f, {});
    // 0.9 reaches 4.4 + 172.1 = 176.5, well past x 150.
    EXPECT_TRUE (barAt (150));
    EXPECT_EQ (lane.getDescription(), "Level: half");
}

TEST_F (LaneFixture, ValuesOutsideTheLaneAreClampedAndNaNIsIgnored)
{
    // 3.0 is held to 1, so the bar stops at the inner right edge.
    lane.setValue (3.0f, {}); // to the inner right at 195.6
    EXPECT_TRUE (barAt (194));
    EXPECT_FALSE (barAt (196));

    // -2.0 is held to 0, leaving no bar.
    lane.setValue (-2.0f, {});
    EXPECT_FALSE (barAt (5));

    lane.setValue (0.25f, {});
    // A NaN value leaves the bar where 0.25 put it but still takes the new words.
    lane.setValue (std::numeric_limits<float>::quiet_NaN(), "unknown");
    EXPECT_TRUE (barAt (51));
    EXPECT_FALSE (barAt (53));
    EXPECT_EQ (lane.getDescription(), "Level: unknown");

    // A NaN marker draws nothing; row 1 is checked because markers cross the full height,
    // including outside the inner band.
    lane.setMarker (0, std::numeric_limits<float>::quiet_NaN(), juce::Colours::blue, {});
    const auto image = paintOf (lane);

    for (int x = 0; x < lane.getWidth(); ++x)
        EXPECT_NE (image.getPixelAt (x, 1), juce::Colours::blue) << x;
}

TEST_F (LaneFixture, MarkersCrossTheWholeHeight)
{
    // Markers are two pixels wide, centred on the value's position within the inner area.
    lane.setMarker (0, 1.5f, juce::Colours::blue, "ceiling"); // clamped to 1: 194.6 to 196.6
    lane.setMarker (3, 0.0f, juce::Colours::red, {});         // 3.4 to 5.4
    auto image = paintOf (lane);

    EXPECT_EQ (image.getPixelAt (195, 0), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (195, 10), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (195, 19), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (4, 10), juce::Colours::red);
    EXPECT_NE (image.getPixelAt (197, 10), juce::Colours::blue);

    // The rows expect indexes 4 and -1 to be ignored, while 0 and 3 draw.
    lane.setMarker (4, 0.5f, juce::Colours::yellow, {});
    lane.setMarker (-1, 0.5f, juce::Colours::yellow, {});
    image = paintOf (lane);
    EXPECT_NE (image.getPixelAt (100, 10), juce::Colours::yellow);
    EXPECT_NE (image.getPixelAt (99, 10), juce::Colours::yellow);

    // Clearing removes every marker set above.
    lane.clearMarkers();
    image = paintOf (lane);
    EXPECT_NE (image.getPixelAt (195, 10), juce::Colours::blue);
    EXPECT_NE (image.getPixelAt (4, 10), juce::Colours::red);
}

TEST_F (LaneFixture, ALaneWithNoInnerWidthDrawsOnlyItsBackground)
{
    lane.setSize (8, 20); // 8 - 0.44 x 20 < 0
    lane.setValue (1.0f, {});
    lane.setMarker (0, 0.5f, juce::Colours::blue, {});
    const auto image = paintOf (lane);

    // Neither bar nor marker may appear anywhere once the inner width is gone.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 20; ++y)
        {
            EXPECT_NE (image.getPixelAt (x, y), juce::Colours::blue);
            EXPECT_NE (image.getPixelAt (x, y), lane.fillColour);
        }
}

TEST_F (LaneFixture, BackgroundComesFromTheBezelOrStepsAsideForAPanel)
{
    // The bezel image is stretched over the whole lane, corner and middle alike.
    auto bezelArt = TestArt ([] (FakeResources& resources) { resources.add ("bezel_png", makePng (10, 2, juce::Colours::blue)); });
    lane.skin = &bezelArt.skin;
    EXPECT_EQ (paintOf (lane).getPixelAt (0, 0), juce::Colours::blue);
    EXPECT_EQ (paintOf (lane).getPixelAt (100, 2), juce::Colours::blue);
}

TEST (Lane, APanelWithoutABezelLeavesTheBackgroundToTheArt)
{
    // A panel without a bezel leaves the lane's background transparent, but the bar is still
    // drawn.
    auto panelArt = TestArt ([] (FakeResources& resources) { resources.add ("panel_png", makePng (10, 2, juce::Colours::red)); });
    bk::Lane lane ("Level");
    lane.skin = &panelArt.skin;
    lane.setSize (200, 20);
    lane.setValue (0.25f, {});
    const auto image = paintOf (lane);

    EXPECT_TRUE (image.getPixelAt (100, 2).isTransparent());
    EXPECT_EQ (image.getPixelAt (20, 10), lane.fillColour);
}

TEST (Lane, IsStaticTextTitledByItsName)
{
    bk::Lane lane ("Level");
    EXPECT_EQ (lane.getTitle(), "Level");
    expectStaticText (lane);
}

//==============================================================================
TEST (DevReadout, StaysHiddenSilentAndEmpty)
{
    // show() gets text, yet the readout stays hidden, outside the accessibility tree and with
    // empty text; its middle row is checked to paint nothing.
    bk::DevReadout readout;
    readout.show ("12 dB");
    readout.setSize (40, 10);

    EXPECT_FALSE (readout.isVisible());
    EXPECT_FALSE (readout.isAccessible());
    EXPECT_TRUE (readout.text.isEmpty());
    bool clicks = true, childClicks = true;
    readout.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    const auto image = paintOf (readout);

    for (int x = 0; x < 40; ++x)
        EXPECT_TRUE (image.getPixelAt (x, 5).isTransparent());
}

} // namespace
