/*
 * Exercises EditorBase through TestEditor, which records each content rectangle handed to
 * layoutWidgets. An editor fits its design canvas into the window at the largest scale that keeps
 * the aspect, centres it and keeps that scale in its skin; content and logo rectangles then come
 * from the art manifest, the panel art or fixed defaults. The fixture turns the fake resources a
 * test has added into an ArtSource and opens the editor at the 560 x 420 design size before
 * resizing it. Paint tests take snapshots and check pixels for the title bar, the panel scale
 * chosen, lettering, the tiled backdrop and its vignette.
 */
#include "EditorFixtures.h"

#include "editor-kit/Palette.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{

using bk::test::FakeResources;
using bk::test::QuietProcessor;
using bk::test::TestEditor;

// Which art an editor is given: the panel, the logo and an "art" manifest.
struct ArtSet
{
    bool panel = false;
    bool logo = false;
    const char* manifest = nullptr;
};

// Only the parts flagged in the set are added, so a default ArtSet leaves the editor with no
// panel, logo or manifest.
void addArt (FakeResources& resources, const ArtSet& art)
{
    if (art.panel)
        resources.add ("panel1x_png", bk::test::makePng (4, 3, juce::Colours::red));

    if (art.logo)
        resources.add ("logo1x_png", bk::test::makePng (4, 4, juce::Colours::yellow));

    if (art.manifest != nullptr)
        resources.add ("art_json", std::string (art.manifest));
}

struct EditorBaseTest : public ::testing::Test
{
    // An editor over the resources added so far, at the design size 560 x 420.
    std::unique_ptr<TestEditor> open (int width = 560, int height = 420)
    {
        source = resources.source();
        auto editor = std::make_unique<TestEditor> (processor, source, 560, 420);
        // setUpWindowSize must come first: until it runs the editor has empty bounds and lays
        // nothing out, and it starts the window at the design size, so the following setSize gives
        // the size the test asks for.
        editor->setUpWindowSize();
        editor->setSize (width, height);
        return editor;
    }

    QuietProcessor processor;
    FakeResources resources;
    bk::ArtSource source;
};

//==============================================================================
struct FitCase
{
    const char* name;
    int width, height; // the component
    int designWidth, designHeight;
    juce::Rectangle<int> artBounds;
    float artScale;
};

// Names each parameterised case in test output.
void PrintTo (const FitCase& c, std::ostream* os) { *os << c.name; }

class ArtFit : public ::testing::TestWithParam<FitCase>
{};

TEST_P (ArtFit, CentresTheDesignCanvasAndStoresTheScaleInTheSkin)
{
    const auto& c = GetParam();
    QuietProcessor processor;
    TestEditor editor (processor, c.designWidth, c.designHeight);
    editor.setSize (c.width, c.height);

    EXPECT_EQ (editor.getArtBounds(), c.artBounds);
    EXPECT_EQ (editor.getArtScale(), c.artScale);
    EXPECT_EQ (editor.skin.scale, c.artScale);
    ASSERT_FALSE (editor.laidOut.empty());
    // The last rectangle handed to layoutWidgets must equal the content bounds the editor reports,
    // so layout follows each resize.
    EXPECT_EQ (editor.laidOut.back(), editor.getContentBounds());
}

// The cases expect scale s = min(width / designWidth, height / designHeight), an offset rounded
// from the unrounded spare space halved, sizes rounded with ties to even, and a stored scale of
// the rounded width over the design width. At 1000 x 800: s = 1000 / 560, height 420 s = 750, y =
// 50 / 2 = 25. At 100 x 5 over 2 x 4: s = 1.25, width 2.5 rounds to 2, x = 97.5 / 2 = 48.75 gives
// 49, and the stored scale is 2 / 2 = 1. At 561 wide the half pixel rounds to 0.
INSTANTIATE_TEST_SUITE_P (Sizes, ArtFit, ::testing::Values (FitCase { "DesignSize", 560, 420, 560, 420, { 0, 0, 560, 420 }, 1.0f }, FitCase { "WideWindowLimitedByHeight", 1120, 420, 560, 420, { 280, 0, 560, 420 }, 1.0f }, FitCase { "DoubleSize", 1120, 840, 560, 420, { 0, 0, 1120, 840 }, 2.0f }, FitCase { "LimitedByWidth", 1000, 800, 560, 420, { 0, 25, 1000, 750 }, 1000.0f / 560.0f }, FitCase { "OneSparePixelStartsAtZero", 561, 420, 560, 420, { 0, 0, 560, 420 }, 1.0f }, FitCase { "OneShortStartsAtOne", 560, 419, 560, 420, { 1, 0, 559, 419 }, 559.0f / 560.0f }, FitCase { "HalfPixelTieRoundsDownToEven", 100, 5, 2, 4, { 49, 0, 2, 5 }, 1.0f }, FitCase { "HalfPixelTieRoundsUpToEven", 100, 7, 2, 4, { 48, 0, 4, 7 }, 2.0f }, FitCase { "NoDesignWidthFillsTheEditor", 300, 200, 0, 420, { 0, 0, 300, 200 }, 1.0f }),
                          ByCaseName {});

//==============================================================================
TEST_F (EditorBaseTest, NothingIsLaidOutUntilTheWindowSizeIsSetUp)
{
    source = resources.source();
    TestEditor editor (processor, source, 560, 420);

    // Constructed but not set up: bounds stay empty and layoutWidgets has not run, yet the look
    // and feel and the badge already point at the editor's own skin.
    EXPECT_TRUE (editor.getBounds().isEmpty());
    EXPECT_TRUE (editor.laidOut.empty());
    EXPECT_EQ (editor.skin.scale, 1.0f);
    EXPECT_TRUE (editor.isOpaque());
    EXPECT_EQ (&editor.getLookAndFeel(), &editor.lookAndFeel);
    EXPECT_EQ (editor.lookAndFeel.skin, &editor.skin);
    EXPECT_EQ (editor.badge.skin, &editor.skin);
}

TEST_F (EditorBaseTest, WindowResizesFromTheDesignSizeUpTo6000)
{
    auto editor = open();

    EXPECT_EQ (editor->getWidth(), 560);
    EXPECT_EQ (editor->getHeight(), 420);
    EXPECT_TRUE (editor->isResizable());
    ASSERT_NE (editor->getConstrainer(), nullptr);

    // Requests below the design size grow to 560 x 420, and each side above 6000 shrinks to 6000.
    // At 6000 x 6000: s = 6000 / 560, height 420 s = 4500, y = (6000 - 4500) / 2 = 750. At 900 x
    // 500: s = 500 / 420, width 666.7 rounds to 667, x = 233.3 / 2 gives 117.
    const struct
    {
        juce::Rectangle<int> asked, given, art;
    } cases[] = {
        { { 0, 0, 100, 100 }, { 0, 0, 560, 420 }, { 0, 0, 560, 420 } },
        { { 0, 0, 7000, 9000 }, { 0, 0, 6000, 6000 }, { 0, 750, 6000, 4500 } },
        { { 0, 0, 900, 500 }, { 0, 0, 900, 500 }, { 117, 0, 667, 500 } },
    };

    for (const auto& c : cases)
    {
        editor->setBoundsConstrained (c.asked);
        EXPECT_EQ (editor->getBounds(), c.given) << c.asked.toString();
        EXPECT_EQ (editor->getArtBounds(), c.art) << c.asked.toString();
        EXPECT_EQ (editor->skin.scale, editor->getArtScale()) << c.asked.toString();
    }
}

//==============================================================================
struct BoundsCase
{
    const char* name;
    ArtSet art;
    int width, height;
    juce::Rectangle<int> content;
    bool badgeVisible;
    juce::Rectangle<int> badge; // checked only when visible
};

void PrintTo (const BoundsCase& c, std::ostream* os) { *os << c.name; }

class LayoutBounds : public EditorBaseTest, public ::testing::WithParamInterface<BoundsCase>
{};

TEST_P (LayoutBounds, ContentAndBadgeFollowTheArt)
{
    const auto& c = GetParam();
    addArt (resources, c.art);
    auto editor = open (c.width, c.height);

    EXPECT_EQ (editor->getContentBounds(), c.content);
    EXPECT_EQ (editor->laidOut.back(), c.content);
    EXPECT_EQ (editor->badge.isVisible(), c.badgeVisible);
    EXPECT_EQ (editor->badge.getParentComponent(), editor.get());

    if (c.badgeVisible)
    {
        EXPECT_EQ (editor->badge.getBounds(), c.badge);
        EXPECT_EQ (editor->getLogoBounds(), c.badge);
    }
}

// Design-space rectangles: content at (10, 20) sized 100 x 50, and a logo at (500, 10) sized 40 x
// 40.
constexpr auto contentAndLogo = R"({"layout": {"content": [10, 20, 100, 50], "logo": [500, 10, 40, 40]}})";

// Without a panel the default content keeps a margin of 12 and starts at 42, below the title bar;
// a panel alone starts it at 30. A content entry counts with or without a panel but needs four
// numbers. At 1000 x 800 (s = 1000 / 560, y offset 25) the entry maps to 10 s = 17.9 → 18, 25 + 20
// s = 60.7 → 61, 100 s → 179, 50 s → 89. The logo entry counts only with a panel; otherwise the
// badge sits top right at 560 - 12 - 24 = 524. Centred art at 1120 wide shifts everything by 280.
INSTANTIATE_TEST_SUITE_P (Art, LayoutBounds, ::testing::Values (BoundsCase { "NoArtLeavesRoomForTheTitleBar", {}, 560, 420, { 12, 42, 536, 366 }, false, {} }, BoundsCase { "TitleBarScalesWithTheArt", {}, 1120, 840, { 24, 84, 1072, 732 }, false, {} }, BoundsCase { "TitleBarInsideCentredArt", {}, 1120, 420, { 292, 42, 536, 366 }, false, {} }, BoundsCase { "PanelUsesTheDefaultContentRectangle", { true }, 560, 420, { 12, 30, 536, 378 }, false, {} }, BoundsCase { "PanelDefaultScaled", { true }, 1120, 840, { 24, 60, 1072, 756 }, false, {} }, BoundsCase { "ContentEntryWithoutPanelCounts", { false, false, R"({"layout": {"content": [0, 0, 560, 420]}})" }, 560, 420, { 0, 0, 560, 420 }, false, {} }, BoundsCase { "ContentEntryOfThreeNumbersIsAbsent", { false, false, R"({"layout": {"content": [0, 0, 560]}})" }, 560, 420, { 12, 42, 536, 366 }, false, {} }, BoundsCase { "ContentEntryRoundedPerCoordinate", { true, false, contentAndLogo }, 1000, 800, { 18, 61, 179, 89 }, false, {} }, BoundsCase { "LogoWithoutPanelGoesTopRight", { false, true }, 560, 420, { 12, 42, 536, 366 }, true, { 524, 3, 24, 24 } }, BoundsCase { "LogoTopRightScaled", { false, true }, 1120, 840, { 24, 84, 1072, 732 }, true, { 1048, 6, 48, 48 } }, BoundsCase { "LogoEntryCountsOnlyWithPanel", { false, true, contentAndLogo }, 560, 420, { 10, 20, 100, 50 }, true, { 524, 3, 24, 24 } }, BoundsCase { "LogoEntryWithPanel", { true, true, contentAndLogo }, 560, 420, { 10, 20, 100, 50 }, true, { 500, 10, 40, 40 } }, BoundsCase { "LogoEntryWithPanelInCentredArt", { true, true, contentAndLogo }, 1120, 420, { 290, 20, 100, 50 }, true, { 780, 10, 40, 40 } }, BoundsCase { "PanelWithoutLogoEntryGoesTopRight", { true, true }, 560, 420, { 12, 30, 536, 378 }, true, { 524, 3, 24, 24 } }),
                          ByCaseName {});

//==============================================================================
// Paint checks read pixels of snapshots; colours are compared exactly where
// nothing is blended.
bool isNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // Compares red, green and blue only; alpha is ignored.
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

// Counts the pixels in area within 24 per channel of colour, a wide tolerance so that blended text
// pixels still count.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += isNear (image.getPixelAt (x, y), colour, 24) ? 1 : 0;

    return count;
}

TEST_F (EditorBaseTest, TitleBarNamesTheProductAndItsVersionAboveARule)
{
    const struct
    {
        const char* name;
        bool logo;
        int width, height;
        int ruleY, ruleLeft, ruleRight;
    } cases[] = {
        { "design size", false, 560, 420, 30, 12, 548 },
        { "version stops left of the badge", true, 560, 420, 30, 12, 518 },
        { "double size", false, 1120, 840, 60, 24, 1096 },
        { "double size with badge", true, 1120, 840, 60, 24, 1036 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeResources art;
        addArt (art, { false, c.logo });
        source = art.source();
        TestEditor editor (processor, source, 560, 420);
        editor.setUpWindowSize();
        editor.setSize (c.width, c.height);

        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        const auto line = bk::Palette::line;
        const auto ink = bk::Palette::ink;

        // The rule's first and last pixels are in the line colour, while the pixels just past
        // either end, just below the rule and at the bottom edge are plain ink.
        EXPECT_EQ (image.getPixelAt (c.ruleLeft, c.ruleY), line);
        EXPECT_EQ (image.getPixelAt (c.ruleRight - 1, c.ruleY), line);
        EXPECT_EQ (image.getPixelAt (c.ruleLeft - 1, c.ruleY), ink);
        EXPECT_EQ (image.getPixelAt (c.ruleRight, c.ruleY), ink);
        EXPECT_EQ (image.getPixelAt (c.width / 2, c.ruleY + 1), ink);
        EXPECT_EQ (image.getPixelAt (c.width / 2, c.height - 1), ink);

        // The title at the left in cream, the version at the right end of the rule in dim.
        const auto bar = c.ruleY;
        // Cream pixels in the left quarter of the bar show the title, and dim pixels in the last
        // tenth before the rule's end show the version; none may lie right of the rule, where the
        // badge is.
        EXPECT_GT (countNear (image, { c.ruleLeft, 0, c.width / 4, bar }, bk::Palette::cream), 10);
        EXPECT_GT (countNear (image, { c.ruleRight - c.width / 10, 0, c.width / 10, bar }, bk::Palette::dim), 5);
        EXPECT_EQ (countNear (image, { c.ruleRight + 1, 0, c.width - c.ruleRight - 1, bar }, bk::Palette::dim), 0);
    }
}

TEST_F (EditorBaseTest, PanelArtIsChosenByPhysicalPixelsPerDesignPixel)
{
    resources.add ("panel1x_png", bk::test::makePng (4, 3, juce::Colours::red));
    resources.add ("panel2x_png", bk::test::makePng (8, 6, juce::Colours::lime));
    resources.add ("panel3x_png", bk::test::makePng (12, 9, juce::Colours::blue));

    const struct
    {
        int width, height;
        float snapshotScale;
        juce::Colour expected;
    } cases[] = {
        { 560, 420, 1.0f, juce::Colours::red },
        { 560, 420, 1.5f, juce::Colours::lime },
        { 560, 420, 2.0f, juce::Colours::lime },
        { 560, 420, 3.0f, juce::Colours::blue },
        { 1120, 840, 1.0f, juce::Colours::lime },
        { 1680, 1260, 1.0f, juce::Colours::blue },
        { 1000, 800, 1.0f, juce::Colours::lime },
    };

    auto editor = open();

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, c.snapshotScale);
        const auto centre = image.getBounds().getCentre();
        EXPECT_EQ (image.getPixelAt (centre.x, centre.y), c.expected) << c.width << " x " << c.height << " at " << c.snapshotScale;
    }

    // Beside centred art there is only the ink fill: no title bar, no backdrop.
    editor->setSize (1120, 420);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (100, 30), bk::Palette::ink);
    EXPECT_EQ (image.getPixelAt (279, 210), bk::Palette::ink);
    // Art at 1120 x 420 spans x 280 to 839, so x 279 and 840 show ink.
    EXPECT_EQ (image.getPixelAt (280, 210), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (839, 210), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (840, 210), bk::Palette::ink);
}

TEST_F (EditorBaseTest, LetteringIsDrawnOverThePanelEvenWhenThePanelDoesNotDecode)
{
    // The panel's bytes do not decode, yet its presence still removes the title bar, and the
    // lettering is drawn over the art.
    resources.add ("panel1x_png", std::string ("not a picture"));
    resources.add ("lettering1x_png", bk::test::makePng (4, 3, juce::Colours::lime));
    auto editor = open();

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());

    // Panel art exists, so no title bar: the lettering covers the rule's row.
    EXPECT_EQ (image.getPixelAt (280, 210), juce::Colours::lime);
    EXPECT_EQ (image.getPixelAt (300, 30), juce::Colours::lime);
}

TEST_F (EditorBaseTest, BackdropTilesFromTheOriginAndDarkensOnlyWellBeyondTheArt)
{
    // Two one-pixel cells side by side; a fully clear panel shows what is behind.
    resources.add ("backdrop1x_png", bk::test::makeStripPng (1, 1, 2));
    resources.add ("panel1x_png", bk::test::makePng (4, 3, juce::Colours::transparentBlack));
    // Tiling from the origin gives cell 0 at even x and cell 1 at odd x.
    const auto even = bk::test::cellColour (0);
    const auto odd = bk::test::cellColour (1);
    auto editor = open();

    {
        // The art fills the window: no vignette, even in the corners.
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (image.getPixelAt (0, 0), even);
        EXPECT_EQ (image.getPixelAt (1, 0), odd);
        EXPECT_EQ (image.getPixelAt (2, 7), even);
        EXPECT_EQ (image.getPixelAt (559, 400), odd); // clear of the resize corner
    }

    // 1120 x 420 centres the 560 x 420 art at x 280; the clear circle has the art's half-diagonal,
    // sqrt(280² + 210²) = 350, about the centre (560, 210).
    editor->setSize (1120, 420);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());

    // Clear over the art's circle (half-diagonal 350 about the centre)...
    EXPECT_EQ (image.getPixelAt (560, 210), even);
    // (281, 210) is 279 from the centre, inside 350, so it stays undarkened and shows the odd
    // cell.
    EXPECT_EQ (image.getPixelAt (281, 210), odd);

    // ...darkening to black at alpha 0x4d at the window's half-diagonal.
    const auto corner = image.getPixelAt (0, 0);
    const auto darkened = even.interpolatedWith (juce::Colours::black, 0x4d / 255.0f);
    EXPECT_TRUE (isNear (corner, darkened, 3)) << corner.toDisplayString (true) << " vs " << darkened.toDisplayString (true);

    const auto between = image.getPixelAt (100, 210); // 460 from the centre
    EXPECT_LT (between.getBrightness(), even.getBrightness());
    EXPECT_GT (between.getBrightness(), corner.getBrightness());
}

TEST_F (EditorBaseTest, EditorsWithoutAnyArtPaintTheirVectorLook)
{
    QuietProcessor quiet;
    // An editor built without an ArtSource has no panel and a hidden badge, and its vector look
    // draws the rule through (300, 30).
    TestEditor editor (quiet, 560, 420);
    editor.setUpWindowSize();

    EXPECT_EQ (editor.skin.panel, nullptr);
    EXPECT_FALSE (editor.badge.isVisible());

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (300, 30), bk::Palette::line);
}

} // namespace
