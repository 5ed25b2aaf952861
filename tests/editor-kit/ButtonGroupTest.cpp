/*
 * Checks that a ButtonGroup turns a choice parameter of the processor's state into a row of
 * connected toggle ArtButtons, one per choice, and that ArtButton paints cells from a skin's art
 * strips. The group's children are read back through buttonsOf and onStates, and the assertions
 * index that list by choice. Cases cover naming and edge flags, a separate radio group id per
 * group, which index lights for a given value, parameter changes, host gestures on click, layout
 * splitting, and the strip cell chosen for each button state.
 */
#include "WidgetFixtures.h"

#include "editor-kit/ArtButton.h"
#include "editor-kit/ButtonGroup.h"
#include "editor-kit/LookAndFeel.h"
#include "editor-kit/Palette.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using bk::test::operator<<;

using bk::test::cellColour;
using bk::test::FakeResources;
using bk::test::HostLog;
using bk::test::makeStripPng;
using bk::test::ParameterProcessor;
using bk::test::TestArt;

// Collects the group's ArtButton children in child order and skips any other child type; tests
// index this list by choice.
std::vector<bk::ArtButton*> buttonsOf (bk::ButtonGroup& group)
{
    std::vector<bk::ArtButton*> buttons;

    for (auto* child : group.getChildren())
        if (auto* button = dynamic_cast<bk::ArtButton*> (child))
            buttons.push_back (button);

    return buttons;
}

// One entry per button from buttonsOf, true where its toggle is on, so "mode" at index 2 reads {
// false, false, true, false }.
std::vector<bool> onStates (bk::ButtonGroup& group)
{
    std::vector<bool> states;

    for (auto* button : buttonsOf (group))
        states.push_back (button->getToggleState());

    return states;
}

struct GroupFixture : ::testing::Test
{
    ParameterProcessor processor;
};

//==============================================================================
TEST_F (GroupFixture, OneButtonPerChoiceNamedAndJoined)
{
    bk::ButtonGroup group (processor.state, "mode", "Mode");
    const auto buttons = buttonsOf (group);

    EXPECT_EQ (group.getTitle(), "Mode");
    EXPECT_EQ (group.getDescription(), "Mode");
    EXPECT_TRUE (group.isFocusContainer());
    ASSERT_EQ (buttons.size(), 4u);

    const char* names[] { "Soft", "Firm", "Hard", "Crush" };
    // "mode" has four choices, so the first button is joined on its right, the last on its left
    // and the middle two on both sides.
    const int edges[] { juce::Button::ConnectedOnRight,
                        juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                        juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                        juce::Button::ConnectedOnLeft };

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (buttons[i]->getButtonText(), names[i]);
        EXPECT_EQ (buttons[i]->getTitle(), names[i]);
        // Each button's description prefixes the group name, for example "Mode: Soft".
        EXPECT_EQ (buttons[i]->getDescription(), juce::String ("Mode: ") + names[i]);
        EXPECT_EQ (buttons[i]->getConnectedEdgeFlags(), edges[i]);
        EXPECT_TRUE (buttons[i]->getClickingTogglesState());
        EXPECT_TRUE (buttons[i]->isVisible());
    }

    // The default choice starts lit.
    EXPECT_EQ (onStates (group), (std::vector<bool> { false, false, true, false }));

    // A one-choice parameter gives one button with no neighbour, so its edge flags are 0.
    bk::ButtonGroup single (processor.state, "single", "Single");
    ASSERT_EQ (buttonsOf (single).size(), 1u);
    EXPECT_EQ (buttonsOf (single)[0]->getConnectedEdgeFlags(), 0);
}

TEST_F (GroupFixture, EachGroupIsItsOwnRadioGroup)
{
    // Ids come from a shared atomic counter, so the test reads the next id first instead of
    // assuming one; the first group then takes that id and the second group the id after it.
    const auto firstId = bk::ButtonGroup::nextRadioGroupId.load();
    EXPECT_GE (firstId, 39680);

    bk::ButtonGroup first (processor.state, "mode", "Mode");
    bk::ButtonGroup second (processor.state, "shape", "Shape");

    for (auto* button : buttonsOf (first))
        EXPECT_EQ (button->getRadioGroupId(), firstId);

    for (auto* button : buttonsOf (second))
        EXPECT_EQ (button->getRadioGroupId(), firstId + 1);

    // Clicking in the second group must leave the first group's lit button alone, which holds only
    // because the two groups use different radio ids.
    bk::test::click (*buttonsOf (second)[2]);
    EXPECT_EQ (onStates (first), (std::vector<bool> { false, false, true, false }));
    EXPECT_EQ (onStates (second), (std::vector<bool> { false, false, true }));
}

// A parameter that is absent ("nothing") or not a choice ("level") gives an empty group; the calls
// below and the later value change must still run on it with no buttons to forward to.
TEST_F (GroupFixture, MissingOrContinuousParametersGiveNoButtons)
{
    bk::ButtonGroup missing (processor.state, "nothing", "Nothing");
    bk::ButtonGroup continuous (processor.state, "level", "Level");

    for (auto* group : { &missing, &continuous })
    {
        EXPECT_TRUE (buttonsOf (*group).empty());
        group->setSkin (nullptr);
        group->setHelpText ("help");
        group->setVertical (true);
        group->setSize (100, 30);
    }

    processor.set ("level", 70.0f);
}

//==============================================================================
struct ToggleCase
{
    const char* name;
    float value;
    std::vector<bool> on;
};

struct GroupToggles : GroupFixture, ::testing::WithParamInterface<ToggleCase>
{};

TEST_P (GroupToggles, LightTheNearestIndex)
{
    bk::ButtonGroup group (processor.state, "mode", "Mode");
    // updateToggleStates takes a choice index, not a normalised value: the nearest index lights,
    // and every button goes dark when the value rounds outside 0 to 3 or is NaN.
    group.updateToggleStates (GetParam().value);
    EXPECT_EQ (onStates (group), GetParam().on);
}

// Four choices, indices 0 to 3: 1.4 lights 1; both 1.5 and 2.5 light 2, so ties go to the even
// index; 0.5 lights 0; 4.0 and -1.0 fall outside and light nothing, as do a value beyond the int
// range and NaN.
INSTANTIATE_TEST_SUITE_P (Values, GroupToggles, ::testing::Values (ToggleCase { "RoundsDown", 1.4f, { false, true, false, false } }, ToggleCase { "HalfGoesToEvenAbove", 1.5f, { false, false, true, false } }, ToggleCase { "HalfGoesToEvenBelow", 2.5f, { false, false, true, false } }, ToggleCase { "HalfToZero", 0.5f, { true, false, false, false } }, ToggleCase { "PastTheLast", 4.0f, { false, false, false, false } }, ToggleCase { "BelowTheFirst", -1.0f, { false, false, false, false } }, ToggleCase { "FarBeyondTheIntRange", 4294967296.0f, { false, false, false, false } }, ToggleCase { "NotANumber", std::numeric_limits<float>::quiet_NaN(), { false, false, false, false } }),
                          bk::test::CaseName());

TEST_F (GroupFixture, ParameterChangesMoveTheLight)
{
    bk::ButtonGroup group (processor.state, "mode", "Mode");

    // processor.set takes the plain choice index, and the group follows the parameter without any
    // call from the test.
    processor.set ("mode", 3.0f);
    EXPECT_EQ (onStates (group), (std::vector<bool> { false, false, false, true }));

    processor.set ("mode", 0.0f);
    EXPECT_EQ (onStates (group), (std::vector<bool> { true, false, false, false }));
}

TEST_F (GroupFixture, AClickSendsOneCompleteGesture)
{
    bk::ButtonGroup group (processor.state, "mode", "Mode");
    HostLog host (processor);

    // A click sends begin, one value and end to the host; the value is normalised over the four
    // choices, so index 0 sends 0.000.
    bk::test::click (*buttonsOf (group)[0]);

    EXPECT_EQ (host.events, (juce::StringArray { "begin mode", "value mode 0.000", "end mode" }));
    EXPECT_FLOAT_EQ (processor.get ("mode"), 0.0f);
    EXPECT_EQ (onStates (group), (std::vector<bool> { true, false, false, false }));

    host.events.clear();
    bk::test::click (*buttonsOf (group)[3]);
    // Index 3 sends 3 / 3 = 1.000 to the host, while processor.get reads back the plain index 3.0.
    EXPECT_EQ (host.events, (juce::StringArray { "begin mode", "value mode 1.000", "end mode" }));
    EXPECT_FLOAT_EQ (processor.get ("mode"), 3.0f);
    EXPECT_EQ (onStates (group), (std::vector<bool> { false, false, false, true }));
}

TEST_F (GroupFixture, ClickingTheLitButtonSendsNothing)
{
    bk::ButtonGroup group (processor.state, "mode", "Mode");
    HostLog host (processor);

    // Index 2 is already lit as the default, so clicking it changes nothing and the host hears no
    // gesture at all.
    bk::test::click (*buttonsOf (group)[2]);

    EXPECT_TRUE (host.events.isEmpty());
    EXPECT_EQ (onStates (group), (std::vector<bool> { false, false, true, false }));
}

TEST_F (GroupFixture, HelpTextAndSkinReachEveryButton)
{
    bk::ButtonGroup group (processor.state, "shape", "Shape");
    const bk::Skin skin;

    // Help text and skin set on the group are passed to each button; the skin is shared by
    // pointer, as the address check below shows.
    group.setHelpText ("Pick a shape");
    group.setSkin (&skin);

    EXPECT_EQ (group.getHelpText(), "Pick a shape");

    for (auto* button : buttonsOf (group))
    {
        EXPECT_EQ (button->getHelpText(), "Pick a shape");
        EXPECT_EQ (button->skin, &skin);
    }
}

//==============================================================================
struct LayoutCase
{
    const char* name;
    int width, height;
    bool vertical;
    std::vector<juce::Rectangle<int>> bounds;
};

struct GroupLayout : GroupFixture, ::testing::WithParamInterface<LayoutCase>
{};

TEST_P (GroupLayout, SharesTheLengthLaterButtonsTakingTheRemainder)
{
    const auto& c = GetParam();
    bk::ButtonGroup group (processor.state, "shape", "Shape");
    // Buttons run along the longer side unless setVertical forces a column; each gets the length
    // divided by the count, rounded down, and the last takes what is left.
    group.setSize (c.width, c.height);
    group.setVertical (c.vertical);

    std::vector<juce::Rectangle<int>> bounds;

    for (auto* button : buttonsOf (group))
        bounds.push_back (button->getBounds());

    EXPECT_EQ (bounds, c.bounds);
}

// Wide 100 x 30: 100 / 3 = 33, so x is 0, 33, 66 and the last is 100 - 66 = 34 wide. Tall 30 x 100
// splits y the same way. Forced vertical splits the height of 30 into 10s. A 31 x 31 square is not
// taller than wide, so it runs left to right as 10, 10, 11.
INSTANTIATE_TEST_SUITE_P (Shapes, GroupLayout, ::testing::Values (LayoutCase { "Wide", 100, 30, false, { { 0, 0, 33, 30 }, { 33, 0, 33, 30 }, { 66, 0, 34, 30 } } }, LayoutCase { "Tall", 30, 100, false, { { 0, 0, 30, 33 }, { 0, 33, 30, 33 }, { 0, 66, 30, 34 } } }, LayoutCase { "WideForcedVertical", 100, 30, true, { { 0, 0, 100, 10 }, { 0, 10, 100, 10 }, { 0, 20, 100, 10 } } }, LayoutCase { "SquareLiesLeftToRight", 31, 31, false, { { 0, 0, 10, 31 }, { 10, 0, 10, 31 }, { 20, 0, 11, 31 } } }),
                          bk::test::CaseName());

//==============================================================================
struct ButtonFrame
{
    const char* name;
    int frames; // cells of the strip and the manifest's "frames.button"
    bool highlighted, down, on;
    int expectedCell;
};

struct ArtButtonStrip : ::testing::TestWithParam<ButtonFrame>
{};

TEST_P (ArtButtonStrip, ShowsTheCellOfItsState)
{
    const auto& c = GetParam();
    // The fake strip has c.frames cells of 10 x 10, each a distinct colour from cellColour, and
    // the manifest's frame count matches so the button knows how many cells exist.
    auto art = TestArt ([&] (FakeResources& resources) {
        resources.add ("button_png", makeStripPng (10, 10, c.frames));
        resources.add ("common_json", R"({"frames": {"button": )" + std::to_string (c.frames) + "}}");
    });

    bk::ArtButton button ("Go");
    button.skin = &art.skin;
    button.setSize (100, 40);
    button.setToggleState (c.on, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 100, 40, true);
    juce::Graphics g (image);
    // Painted directly with the hover and down flags, without any mouse events.
    button.paintButton (g, c.highlighted, c.down);

    // Outside the caption band (y 12 to 28).
    EXPECT_EQ (image.getPixelAt (2, 2), cellColour (c.expectedCell));
    // (97, 37) lies below the band, at the bottom right corner.
    EXPECT_EQ (image.getPixelAt (97, 37), cellColour (c.expectedCell));
}

// Cell 0 is up, cell 1 is down or on, and cell 2 is hover, used only when the strip has three
// cells; with two cells hover falls back to 0. On wins over hover, and a one-cell strip shows cell
// 0 even when on.
INSTANTIATE_TEST_SUITE_P (States, ArtButtonStrip, ::testing::Values (ButtonFrame { "Up", 2, false, false, false, 0 }, ButtonFrame { "HoverNeedsAThirdCell", 2, true, false, false, 0 }, ButtonFrame { "HoverCell", 3, true, false, false, 2 }, ButtonFrame { "Down", 3, true, true, false, 1 }, ButtonFrame { "On", 2, false, false, true, 1 }, ButtonFrame { "OnAndHovered", 3, true, false, true, 1 }, ButtonFrame { "OnWithASingleCell", 1, false, false, true, 0 }),
                          bk::test::CaseName());

TEST (ArtButton, CaptionFromTheWordsStripOrInGlyphs)
{
    // Three strips: button art of two cells, a words strip of four, and ten 10 x 20 glyph cells
    // whose order string maps '0' to cell 0, '1' to cell 1 and so on.
    auto art = TestArt ([] (FakeResources& resources) {
        resources.add ("button_png", makeStripPng (10, 10, 2));
        resources.add ("words_png", makeStripPng (10, 10, 4));
        resources.add ("glyphs_png", makeStripPng (10, 20, 10));
        resources.add ("common_json", std::string (R"({"glyphs": {"order": "0123456789"}})"));
    });

    bk::ArtButton button ("12");
    button.skin = &art.skin;
    button.setSize (100, 40);

    EXPECT_EQ (button.getTitle(), "12");
    EXPECT_EQ (button.getDescription(), "12");

    const auto paint = [&] {
        juce::Image image (juce::Image::ARGB, 100, 40, true);
        juce::Graphics g (image);
        button.paintButton (g, false, false);
        return image;
    };

    // Glyphs in the band (10, 12, 80, 16): cells 8 wide, "12" from x 42.
    auto image = paint();
    EXPECT_EQ (image.getPixelAt (2, 2), cellColour (0));
    EXPECT_EQ (image.getPixelAt (45, 20), cellColour (1));
    EXPECT_EQ (image.getPixelAt (54, 20), cellColour (2));
    EXPECT_EQ (image.getPixelAt (40, 20), cellColour (0));

    // A words cell covers the whole button and replaces the text.
    button.setWordsFrame (3, 4);
    image = paint();
    EXPECT_EQ (image.getPixelAt (2, 2), cellColour (3));
    EXPECT_EQ (image.getPixelAt (45, 20), cellColour (3));
    EXPECT_EQ (image.getPixelAt (97, 37), cellColour (3));

    // A negative words cell turns the words off and the glyph caption returns.
    button.setWordsFrame (-1, 4);
    EXPECT_EQ (paint().getPixelAt (45, 20), cellColour (1));
}

TEST (ArtButton, WithoutButtonArtIsAnOrdinaryTextButton)
{
    // The words strip alone is not enough: with a null skin, or a skin lacking button art, the
    // button draws through the look and feel and ignores its words cell.
    auto art = TestArt ([] (FakeResources& resources) { resources.add ("words_png", makeStripPng (10, 10, 4)); });
    bk::LookAndFeel look;

    for (const auto* skin : { static_cast<const bk::Skin*> (nullptr), static_cast<const bk::Skin*> (&art.skin) })
    {
        bk::ArtButton button ("Go");
        button.setLookAndFeel (&look);
        button.skin = skin;
        button.setWordsFrame (1, 4);
        button.setSize (100, 40);

        juce::Image image (juce::Image::ARGB, 100, 40, true);
        juce::Graphics g (image);
        button.paintButton (g, false, false);

        // The look's vector button (off: the panel colour), no words cell.
        EXPECT_EQ (image.getPixelAt (50, 4), bk::Palette::panel);
        button.setLookAndFeel (nullptr);
    }
}

} // namespace
