/*
 * Tests bk::Selector, a combo box that can step through its items on a click and draw itself from
 * a strip of cells in a skin. Table-driven tests cover click stepping and which strip cell is
 * painted for the selected item, including how a missing manifest entry sets the cell count. Plain
 * tests cover the accessible title and the text colour that hides the combo's own text while a
 * strip is shown. Painting goes through paintOf, so only the selector's own paint() is checked.
 */
#include "WidgetFixtures.h"

#include "editor-kit/Palette.h"
#include "editor-kit/Selector.h"

#include <gtest/gtest.h>

namespace
{

using bk::test::operator<<;

using bk::test::cellColour;
using bk::test::FakeResources;
using bk::test::makeStripPng;
using bk::test::mouseEventFor;
using bk::test::paintOf;
using bk::test::TestArt;

// Item ids start at 1 because juce::ComboBox does not accept id 0; indexes still run from 0 to
// count - 1.
void addItems (bk::Selector& selector, int count)
{
    for (int i = 0; i < count; ++i)
        selector.addItem ("Item " + juce::String (i), i + 1);
}

struct StepCase
{
    const char* name;
    // Passed straight to the Selector constructor; the rows use 1 for a selector that steps and 0
    // for a plain list.
    int clickMode;
    int items;
    int selectedBefore; // -1: nothing selected
    bool rightButton;
    int selectedAfter;
};

struct SelectorClicks : ::testing::TestWithParam<StepCase>
{};

TEST_P (SelectorClicks, StepInClickModeOne)
{
    const auto& c = GetParam();
    bk::Selector selector ("Voicing", c.clickMode);
    addItems (selector, c.items);
    // dontSendNotification keeps the setup out of the count, so changes below only counts what the
    // click does.
    selector.setSelectedItemIndex (c.selectedBefore, juce::dontSendNotification);

    int changes = 0;
    selector.onChange = [&] { ++changes; };

    // Only mouseDown is sent, so the rows expect the step to happen on the press, with no release.
    const auto mods = juce::ModifierKeys (c.rightButton ? juce::ModifierKeys::rightButtonModifier
                                                        : juce::ModifierKeys::leftButtonModifier);
    selector.mouseDown (mouseEventFor (selector, mods));

    EXPECT_EQ (selector.getSelectedItemIndex(), c.selectedAfter);
    // Listeners hear a step before the click returns.
    EXPECT_EQ (changes, c.selectedAfter != c.selectedBefore ? 1 : 0);
}

// In WrapsToTheFirst, three items with index 2 selected step past the last back to index 0 and
// fire one change; an empty list stays at -1 and fires none.
INSTANTIATE_TEST_SUITE_P (Clicks, SelectorClicks, ::testing::Values (StepCase { "StepsToTheNext", 1, 3, 0, false, 1 }, StepCase { "WrapsToTheFirst", 1, 3, 2, false, 0 }, StepCase { "NothingSelectedStepsToTheFirst", 1, 3, -1, false, 0 }, StepCase { "RightClickDoesNotStep", 1, 3, 1, true, 1 }, StepCase { "EmptyListDoesNotStep", 1, 0, -1, false, -1 }, StepCase { "ListModeDoesNotStep", 0, 3, 1, false, 1 }),
                          bk::test::CaseName());

TEST (Selector, TitledAndPlainUntilItsStripIsThere)
{
    bk::Selector selector ("Voicing", 1);
    EXPECT_EQ (selector.getTitle(), "Voicing");
    EXPECT_EQ (selector.getDescription(), "Voicing");
    EXPECT_FALSE (selector.hasArt());

    auto art = TestArt ([] (FakeResources& resources) { resources.add ("selector_png", makeStripPng (10, 10, 3)); });

    // No "voicing_png" resource exists, so the art stays absent and the text keeps the palette's
    // cream.
    selector.setArt (&art.skin, "voicing");
    EXPECT_FALSE (selector.hasArt());
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), bk::Palette::cream);

    // Once a strip is found, the combo's own text goes transparent so only the picture shows.
    selector.setArt (&art.skin, "selector");
    EXPECT_TRUE (selector.hasArt());
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), juce::Colours::transparentBlack);

    // A null skin drops the art again and brings the cream text back.
    selector.setArt (nullptr, "selector");
    EXPECT_FALSE (selector.hasArt());
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), bk::Palette::cream);
}

struct StripCase
{
    const char* name;
    int cells;          // of the strip
    int manifestFrames; // 0: no "frames.dial" entry
    int items;
    int selected; // -1: nothing selected
    int expectedCell;
};

struct SelectorStrip : ::testing::TestWithParam<StripCase>
{};

TEST_P (SelectorStrip, DrawsTheCellOfTheChoice)
{
    const auto& c = GetParam();
    auto art = TestArt ([&] (FakeResources& resources) {
        resources.add ("dial_png", makeStripPng (10, 10, c.cells));

        // Without this entry the selector counts the cells itself; the
        // NoManifestEntryMeansACellPerItem row expects one cell per item.
        if (c.manifestFrames > 0)
            resources.add ("common_json", R"({"frames": {"dial": )" + std::to_string (c.manifestFrames) + "}}");
    });

    bk::Selector selector ("Voicing", 0);
    addItems (selector, c.items);
    selector.setSelectedItemIndex (c.selected, juce::dontSendNotification);
    selector.setArt (&art.skin, "dial");
    selector.setSize (40, 20);
    const auto image = paintOf (selector);

    // The 10 x 10 cell is stretched over the 40 x 20 selector, so opposite corners both show the
    // one chosen cell.
    EXPECT_EQ (image.getPixelAt (2, 2), cellColour (c.expectedCell));
    EXPECT_EQ (image.getPixelAt (37, 17), cellColour (c.expectedCell));
}

// In ChoicePastTheLastCellShowsTheLast there are five items and choice 4, but the manifest says
// three cells, so the index is held at the last cell, 2.
INSTANTIATE_TEST_SUITE_P (Strips, SelectorStrip, ::testing::Values (StripCase { "ManifestCells", 3, 3, 5, 1, 1 }, StripCase { "ChoicePastTheLastCellShowsTheLast", 3, 3, 5, 4, 2 }, StripCase { "NoManifestEntryMeansACellPerItem", 5, 0, 5, 4, 4 }, StripCase { "NothingSelectedShowsTheFirst", 3, 3, 3, -1, 0 }),
                          bk::test::CaseName());

TEST (Selector, ItemsAndNoStripCountAsOneCell)
{
    auto art = TestArt ([] (FakeResources& resources) { resources.add ("selector_png", makeStripPng (10, 10, 2)); });

    bk::Selector selector ("Voicing", 0);
    selector.setArt (&art.skin, "selector");
    selector.setSize (40, 20);

    // No items and no manifest: the whole two-cell picture is one cell.
    const auto image = paintOf (selector);
    // With zero items the cell count is taken as one. The 20-pixel-wide strip is then stretched
    // over 40 columns, so x 2 falls in the strip's first 10-pixel cell and x 38 in its second.
    EXPECT_EQ (image.getPixelAt (2, 10), cellColour (0));
    EXPECT_EQ (image.getPixelAt (38, 10), cellColour (1));
}

} // namespace
