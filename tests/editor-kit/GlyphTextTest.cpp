/*
 * Checks drawGlyphText, which draws a string from a strip of equal glyph cells scaled to the
 * area's height and returns the width it used. GlyphArt feeds a fake strip, and optionally a
 * manifest glyph order, through an ArtStore into a Skin. draw renders one call into a transparent
 * canvas, so single pixels can be compared with each cell's colour. The cases cover placement,
 * lower case, unknown characters, the strip's order when no manifest gives one, and the font
 * fallback, where the reported width is the whole area.
 */
#include "ArtFixtures.h"

#include "editor-kit/ArtStore.h"
#include "editor-kit/GlyphText.h"
#include "editor-kit/Skin.h"

#include <gtest/gtest.h>

namespace
{

using bk::test::cellColour;
using bk::test::FakeResources;

// Forty-one characters: ten digits, four signs, a space and the 26 capitals, so a 41-cell strip
// gives each one its own cell.
const std::string productOrder = "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A glyph strip of 10 x 20 cells, one colour per cell, with a glyph order
// in the manifest unless order is null.
struct GlyphArt
{
    // The manifest is written only when order is non-null, so null tests the strip's built-in
    // order while an empty string gives a manifest whose order is empty.
    GlyphArt (int cells, const char* order)
    {
        resources.add ("glyphs1x_png", bk::test::makeStripPng (10, 20, cells));

        if (order != nullptr)
            resources.add ("common_json", R"({"glyphs": {"order": ")" + std::string (order) + R"("}})");

        // Built in this order because each takes the one before it, and the fixture owns the store
        // for as long as the skin exists.
        store = std::make_unique<bk::ArtStore> (resources.source());
        skin = bk::Skin (*store);
    }

    FakeResources resources;
    std::unique_ptr<bk::ArtStore> store;
    bk::Skin skin;
};

struct Drawn
{
    float width;
    juce::Image canvas;

    juce::Colour at (int x, int y) const { return canvas.getPixelAt (x, y); }
};

// Renders at scale 1 into a transparent canvas, so any pixel no glyph covered stays transparent;
// the width is whatever drawGlyphText reports.
Drawn draw (const bk::Skin& skin, const juce::String& text, juce::Rectangle<float> area,
            juce::Justification justification, int canvasWidth = 120, int canvasHeight = 50)
{
    juce::Image canvas (juce::Image::ARGB, canvasWidth, canvasHeight, true);
    juce::Graphics g (canvas);
    const auto width = bk::drawGlyphText (g, skin, text, area, justification, 1.0f, juce::Colours::white);
    return { width, canvas };
}

// Index of c in productOrder, which is the strip cell drawn for c when the manifest gives that
// order.
int cellOf (char c) { return (int) productOrder.find (c); }

TEST (GlyphText, CentredTextAbutsCellsAtTheAreaHeight)
{
    GlyphArt art (41, productOrder.c_str());
    const auto drawn = draw (art.skin, "12%", { 5, 5, 100, 40 }, juce::Justification::centred);

    // Three glyphs take 60 of the area's 100, leaving 20 on each side, so they span x 25 to 85; x
    // 22 and 88 fall outside, and y 3 lies above the area's top at 5.
    EXPECT_FLOAT_EQ (drawn.width, 60.0f);
    // Cells of 20 x 40 from x = 5 + 20.
    EXPECT_TRUE (drawn.at (22, 25).isTransparent());
    EXPECT_EQ (drawn.at (27, 25), cellColour (cellOf ('1')));
    EXPECT_EQ (drawn.at (43, 25), cellColour (cellOf ('1')));
    EXPECT_EQ (drawn.at (55, 25), cellColour (cellOf ('2')));
    EXPECT_EQ (drawn.at (75, 6), cellColour (cellOf ('%')));
    EXPECT_EQ (drawn.at (75, 44), cellColour (cellOf ('%')));
    EXPECT_TRUE (drawn.at (75, 3).isTransparent());
    EXPECT_TRUE (drawn.at (88, 25).isTransparent());
}

TEST (GlyphText, LowerCaseUsesTheCapitalsAndUnknownCharactersLeaveGaps)
{
    GlyphArt art (41, productOrder.c_str());

    // An area 20 high keeps each cell at 10 x 20, so every glyph is 10 wide.
    const auto lower = draw (art.skin, "ab", { 0, 0, 40, 20 }, juce::Justification::left);
    EXPECT_FLOAT_EQ (lower.width, 20.0f);
    EXPECT_EQ (lower.at (5, 10), cellColour (cellOf ('A')));
    EXPECT_EQ (lower.at (15, 10), cellColour (cellOf ('B')));

    // '#' is not in the order: it draws nothing but still takes a cell's width, so three
    // characters give 30.
    const auto gap = draw (art.skin, "1#2", { 0, 0, 40, 20 }, juce::Justification::left);
    EXPECT_FLOAT_EQ (gap.width, 30.0f);
    EXPECT_EQ (gap.at (5, 10), cellColour (cellOf ('1')));
    EXPECT_TRUE (gap.at (15, 10).isTransparent());
    EXPECT_EQ (gap.at (25, 10), cellColour (cellOf ('2')));
}

TEST (GlyphText, JustificationPlacesTheLineHorizontallyOnly)
{
    GlyphArt art (41, productOrder.c_str());

    struct PlaceCase
    {
        juce::Justification justification;
        int firstCellX;
    };

    // Area x 50, width 20; "123" is 30 wide, so it overflows the area.
    // clang-format off
    for (const auto c : { PlaceCase { juce::Justification::left,                  50 },
                          PlaceCase { juce::Justification::bottomLeft,            50 },
                          PlaceCase { juce::Justification::centred,             45 },
                          PlaceCase { juce::Justification::right,               40 },
                          PlaceCase { juce::Justification::centredRight,        40 } })
    // clang-format on
    {
        // Cells here are 10 wide, so left starts at 50, centred at 50 + (20 - 30) / 2 = 45 and
        // right at 50 + 20 - 30 = 40; bottomLeft and centredRight match left and right because the
        // vertical part is ignored.
        const auto drawn = draw (art.skin, "123", { 50, 10, 20, 20 }, c.justification);

        EXPECT_FLOAT_EQ (drawn.width, 30.0f);
        EXPECT_TRUE (drawn.at (c.firstCellX - 2, 20).isTransparent()) << c.firstCellX;
        EXPECT_EQ (drawn.at (c.firstCellX + 2, 20), cellColour (cellOf ('1'))) << c.firstCellX;
        // x + 25 lands in the third cell, which spans x + 20 to x + 30.
        EXPECT_EQ (drawn.at (c.firstCellX + 25, 20), cellColour (cellOf ('3'))) << c.firstCellX;
        EXPECT_EQ (drawn.at (c.firstCellX + 5, 11), cellColour (cellOf ('1'))) << "fills from the area's top";
    }
}

TEST (GlyphText, WithoutAnOrderTheStripHoldsDigitsAndSigns)
{
    GlyphArt art (14, nullptr);
    // The 14-cell strip has no manifest, so the test expects '+' in cell 12 and space in cell 13,
    // while 'A', absent from that order, leaves a 10-pixel gap that still counts toward the 30.
    const auto drawn = draw (art.skin, "+ A", { 0, 0, 30, 20 }, juce::Justification::left);

    EXPECT_FLOAT_EQ (drawn.width, 30.0f);
    EXPECT_EQ (drawn.at (5, 10), cellColour (12));
    EXPECT_EQ (drawn.at (15, 10), cellColour (13));
    EXPECT_TRUE (drawn.at (25, 10).isTransparent());
}

TEST (GlyphText, FallsBackToTheFontWithoutAUsableStrip)
{
    const juce::Rectangle<float> area (0, 0, 77, 20);
    const bk::Skin noArt;
    GlyphArt narrow (3, productOrder.c_str()); // 30 pixels for 41 characters: no whole cell
    GlyphArt noOrder (41, "");
    GlyphArt normal (41, productOrder.c_str());

    // A resource that fails to decode still leaves glyphs non-null, so this case reaches the
    // fallback through the failed picture rather than through a missing one.
    FakeResources undecodable;
    undecodable.add ("glyphs1x_png", std::string ("not a picture"));
    bk::ArtStore brokenStore (undecodable.source());
    const bk::Skin broken (brokenStore);
    ASSERT_NE (broken.glyphs, nullptr);

    // Every case falls back to the font and reports the area's full 77-pixel width, including
    // empty text over usable art.
    EXPECT_FLOAT_EQ (draw (noArt, "12", area, juce::Justification::centred).width, 77.0f);
    EXPECT_FLOAT_EQ (draw (narrow.skin, "12", area, juce::Justification::centred).width, 77.0f);
    EXPECT_FLOAT_EQ (draw (noOrder.skin, "12", area, juce::Justification::centred).width, 77.0f);
    EXPECT_FLOAT_EQ (draw (broken, "12", area, juce::Justification::centred).width, 77.0f);
    EXPECT_FLOAT_EQ (draw (normal.skin, "", area, juce::Justification::centred).width, 77.0f);
}

} // namespace
