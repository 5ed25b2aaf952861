/*
 * Checks the about panel's labels and buttons, its centred column layout and its strip painting.
 * Also checks how the editor's badge opens a single reused panel that tracks the editor's size,
 * and how the badge paints its logo art. Panel tests build an AboutPanel directly. AboutTest
 * builds a TestEditor over fake resources that hold a small solid-colour logo. BadgePaint draws a
 * lone badge into a clear 100 by 100 image, so its pixels can be read without the editor around
 * it.
 */
#include "EditorFixtures.h"

#include "editor-kit/AboutPanel.h"
#include "editor-kit/ArtStore.h"
#include "editor-kit/Palette.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace
{

using bk::test::FakeResources;
using bk::test::QuietProcessor;
using bk::test::TestEditor;
using AboutPanel = bk::EditorBase::AboutPanel;

//==============================================================================
TEST (AboutPanel, SaysWhatTheProductIsAndWhereItComesFrom)
{
    AboutPanel panel;

    EXPECT_TRUE (panel.isOpaque());

    // Each label is checked for text, font height, weight, text colour, centring, visibility, and
    // being a direct child of the panel.
    const struct
    {
        juce::Label& label;
        const char* text;
        float height;
        bool bold;
        juce::Colour colour;
    } labels[] = {
        { panel.titleLabel, "Vesk", 26.0f, true, bk::Palette::cream },
        { panel.versionLabel, "Version 0.1.0", 13.0f, false, bk::Palette::dim },
        { panel.taglineLabel, "Free, from Brennick.", 14.0f, false, bk::Palette::dim },
    };

    for (const auto& l : labels)
    {
        EXPECT_EQ (l.label.getText(), l.text);
        EXPECT_EQ (l.label.getFont().getHeight(), l.height) << l.text;
        EXPECT_EQ (l.label.getFont().isBold(), l.bold) << l.text;
        EXPECT_EQ (l.label.findColour (juce::Label::textColourId), l.colour) << l.text;
        EXPECT_EQ (l.label.getJustificationType(), juce::Justification::centred) << l.text;
        EXPECT_TRUE (l.label.isVisible()) << l.text;
        EXPECT_EQ (l.label.getParentComponent(), &panel) << l.text;
    }

    EXPECT_EQ (panel.siteButton.getButtonText(), "brennick.audio");
    EXPECT_EQ (panel.siteButton.getName(), "brennick.audio");
    EXPECT_EQ (panel.siteButton.getTitle(), "Open brennick.audio");
    EXPECT_EQ (panel.closeButton.getButtonText(), "Close");
    EXPECT_TRUE (panel.siteButton.isVisible());
    EXPECT_TRUE (panel.closeButton.isVisible());

    // Tab order and z-order run down the column.
    EXPECT_EQ (panel.getIndexOfChildComponent (&panel.siteButton) + 1, panel.getIndexOfChildComponent (&panel.closeButton));
}

struct ColumnCase
{
    const char* name;
    int width, height;
    // Panel width and height, then the expected column origin and width for that size.
    int x, y, columnWidth; // column origin and width
};

void PrintTo (const ColumnCase& c, std::ostream* os) { *os << c.name; }

class AboutColumn : public ::testing::TestWithParam<ColumnCase>
{};

TEST_P (AboutColumn, StacksTheTextsAndButtonsInACentredColumn)
{
    const auto& c = GetParam();
    AboutPanel panel;
    panel.setSize (c.width, c.height);

    // Offsets are measured from the column's top: a 38-high title, then 28-high rows. The tagline
    // ends at 94, and a 12-pixel gap puts the site button at 106. The close button ends at 166,
    // the column's full height.
    const struct
    {
        juce::Component& child;
        int dy, height;
    } rows[] = {
        { panel.titleLabel, 0, 38 },
        { panel.versionLabel, 38, 28 },
        { panel.taglineLabel, 66, 28 },
        { panel.siteButton, 106, 28 },
        { panel.closeButton, 138, 28 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.child.getBounds(), juce::Rectangle<int> (c.x, c.y + row.dy, c.columnWidth, row.height))
            << row.child.getName();
}

// SmallestEditor: (560 - 300) / 2 = 130 and (420 - 166) / 2 = 127. OddSizes gives 130.5 and 127.5,
// truncated to 130 and 127. NarrowPanel leaves 12 pixels each side of a 276-wide column.
// ShortPanel gives (101 - 166) / 2 = -32.5, truncated to -32.
INSTANTIATE_TEST_SUITE_P (Sizes, AboutColumn, ::testing::Values (ColumnCase { "SmallestEditor", 560, 420, 130, 127, 300 }, ColumnCase { "DoubleSizeDoesNotScale", 1120, 840, 410, 337, 300 }, ColumnCase { "OddSizesTruncateTheHalves", 561, 421, 130, 127, 300 }, ColumnCase { "NarrowPanelNarrowsTheColumn", 300, 200, 12, 17, 276 }, ColumnCase { "ShortPanelTruncatesTowardZero", 324, 101, 12, -32, 300 }, ColumnCase { "TinyPanelGivesAnEmptyColumn", 20, 166, 12, 0, 0 }),
                          ByCaseName {});

TEST (AboutPanel, PaintsInkUnderAnAccentStrip)
{
    // With height 2, the strip of min(3, height) rows covers the whole panel, so the ink check
    // below it is skipped.
    for (const auto height : { 420, 2 })
    {
        AboutPanel panel;
        panel.setSize (560, height);
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
        const auto strip = juce::jmin (3, height);

        EXPECT_EQ (image.getPixelAt (5, 0), bk::Palette::accentDark) << height;
        EXPECT_EQ (image.getPixelAt (555, strip - 1), bk::Palette::accentDark) << height;

        if (height > strip)
        {
            EXPECT_EQ (image.getPixelAt (5, strip), bk::Palette::ink) << height;
        }
    }
}

//==============================================================================
struct AboutTest : public ::testing::Test
{
    AboutTest()
    {
        // Every editor in these tests starts at 560 by 420 with a 4 by 4 orange logo available.
        resources.add ("logo1x_png", bk::test::makePng (4, 4, juce::Colours::orange));
        source = resources.source();
        editor = std::make_unique<TestEditor> (processor, source, 560, 420);
        editor->setUpWindowSize();
    }

    // The ASSERTs return only from this helper, leaving the badge unclicked, and the calling test
    // goes on after being marked failed.
    void clickBadge()
    {
        ASSERT_TRUE (editor->badge.isVisible());
        ASSERT_TRUE (editor->badge.onClick != nullptr);
        editor->badge.onClick();
    }

    int panelsInEditor() const
    {
        int count = 0;

        // Counts only AboutPanel children, so a second panel added on a repeated click would show
        // up as 2.
        for (auto* child : editor->getChildren())
            count += dynamic_cast<AboutPanel*> (child) != nullptr ? 1 : 0;

        return count;
    }

    QuietProcessor processor;
    FakeResources resources;
    bk::ArtSource source;
    std::unique_ptr<TestEditor> editor;
};

TEST_F (AboutTest, BadgeIsANamedPointingButtonAndThePanelWaitsForItsClick)
{
    EXPECT_EQ (editor->badge.getName(), "Brennick");
    EXPECT_EQ (editor->badge.getButtonText(), "Brennick");
    EXPECT_EQ (editor->badge.getTitle(), "Brennick");
    EXPECT_EQ (editor->badge.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // No panel exists until the badge is first clicked.
    EXPECT_EQ (editor->aboutPanel, nullptr);
    EXPECT_EQ (panelsInEditor(), 0);
}

TEST_F (AboutTest, SecondClickReusesTheOnePanelInFrontOfEverything)
{
    clickBadge();
    auto* first = editor->aboutPanel.get();
    ASSERT_NE (first, nullptr);

    clickBadge();

    EXPECT_EQ (editor->aboutPanel.get(), first);
    EXPECT_EQ (panelsInEditor(), 1);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getBounds(), editor->getLocalBounds());
    // Only the window's resize corner, kept on top by the framework, stays above it.
    for (auto* child : editor->getChildren())
    {
        // Every child that is not always-on-top must come earlier in the child order than the
        // panel, which puts the panel in front of all of them.
        if (child != first && ! child->isAlwaysOnTop())
        {
            EXPECT_LT (editor->getIndexOfChildComponent (child), editor->getIndexOfChildComponent (first));
        }
    }

    // Opaque and in front, it hides the editor's own painting.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    // Each pixel sits where the editor itself would paint the badge, the title rule, and the
    // panel's own top strip.
    EXPECT_EQ (image.getPixelAt (536, 15), bk::Palette::ink) << "the badge is covered";
    EXPECT_EQ (image.getPixelAt (300, 30), bk::Palette::ink) << "the title rule is covered";
    EXPECT_EQ (image.getPixelAt (300, 1), bk::Palette::accentDark);
}

TEST_F (AboutTest, ClosedPanelFollowsResizesAndReopensAtTheNewSize)
{
    clickBadge();
    auto* panel = editor->aboutPanel.get();

    // Resizing while shown keeps the editor covered.
    editor->setSize (900, 600);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 900, 600));

    panel->closeButton.onClick();
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (editor->aboutPanel.get(), panel);

    editor->setSize (800, 700);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 800, 700));
    // At 800 by 700, the column starts at (800 - 300) / 2 = 250 and (700 - 166) / 2 = 267, and the
    // close button sits 138 below that.
    EXPECT_EQ (panel->closeButton.getBounds(), juce::Rectangle<int> (250, 267 + 138, 300, 28));

    clickBadge();
    EXPECT_EQ (editor->aboutPanel.get(), panel);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 800, 700));
    EXPECT_EQ (panelsInEditor(), 1);
}

TEST_F (AboutTest, EditorClosesWithItsPanelOpen)
{
    clickBadge();
    // Destroying the editor while its panel is shown must simply complete; reaching SUCCEED is the
    // whole check.
    editor.reset();
    SUCCEED();
}

//==============================================================================
struct BadgeCase
{
    const char* name;
    bool highlighted, down;
};

// The badge painted on its own, 100 x 100, over a clear image.
struct BadgePaint : public ::testing::Test
{
    // Calls paintButton directly on a badge outside any editor, with the given skin, which may be
    // null.
    juce::Image paint (bk::Skin* skin, bool highlighted, bool down)
    {
        bk::EditorBase::LogoBadge badge ("Brennick");
        badge.skin = skin;
        badge.setSize (100, 100);

        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        badge.paintButton (g, highlighted, down);
        return image;
    }

    FakeResources resources;
};

TEST_F (BadgePaint, LogoFillsTheBadgeShrinksWhileHeldAndGlowsOnHover)
{
    const auto logo = juce::Colour (0xff806040);
    resources.add ("logo1x_png", bk::test::makePng (4, 4, logo));
    bk::ArtStore store (resources.source());
    bk::Skin skin (store);

    {
        const auto image = paint (&skin, false, false);
        EXPECT_EQ (image.getPixelAt (1, 1), logo);
        EXPECT_EQ (image.getPixelAt (50, 50), logo);
    }
    {
        // Held down: 4 % of the width off each side, and no hover veil.
        const auto image = paint (&skin, true, true);
        // At 100 pixels wide, 4 % leaves 4 pixels clear each side: (2, 2) and (97, 50) are
        // transparent, while (5, 50) is already logo.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (97, 50).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (5, 50), logo);
        EXPECT_EQ (image.getPixelAt (50, 50), logo);
    }
    {
        const auto image = paint (&skin, true, false);
        const auto centre = image.getPixelAt (50, 50);
        // Hovering brightens the centre's red and blue above the logo's, while the corner pixel
        // (1, 1) stays pure logo.
        EXPECT_GT (centre.getRed(), logo.getRed());
        EXPECT_GT (centre.getBlue(), logo.getBlue());
        EXPECT_EQ (image.getPixelAt (1, 1), logo) << "the veil is round";
    }
}

TEST_F (BadgePaint, DrawsNothingWithoutLogoArtButVeilsALogoThatDoesNotDecode)
{
    // A null skin and a store without the logo both paint nothing, even on hover.
    EXPECT_TRUE (paint (nullptr, true, false).getPixelAt (50, 50).isTransparent());

    {
        bk::ArtStore empty (resources.source());
        bk::Skin skin (empty);
        EXPECT_TRUE (paint (&skin, true, false).getPixelAt (50, 50).isTransparent());
    }

    resources.add ("logo1x_png", std::string ("not a picture"));
    bk::ArtStore store (resources.source());
    bk::Skin skin (store);
    // An undecodable logo draws nothing at rest, yet on hover the veil still appears at the
    // centre.
    EXPECT_TRUE (paint (&skin, false, false).getPixelAt (50, 50).isTransparent());
    EXPECT_FALSE (paint (&skin, true, false).getPixelAt (50, 50).isTransparent());
}

} // namespace
