/*
 * Tests bk::LookAndFeel, which draws sliders, buttons and toggles either from skin art or as
 * vector shapes in palette colours. LookTest gathers fake resources first, then useArt builds a
 * store and skin from them and points the look at that skin; with no skin the look draws vectors.
 * Each drawing helper renders one call into a transparent image, so tests can compare single
 * pixels with palette colours or strip cell colours. The cases cover framework colour ids, fonts,
 * how the "frames" manifest entry chooses between strip frames and a rotated picture, the
 * bkKnobArt slider property, disabled veils, and button and toggle states.
 */
#include "ArtFixtures.h"
#include "EditorFixtures.h"

#include "editor-kit/ArtStore.h"
#include "editor-kit/LookAndFeel.h"
#include "editor-kit/Palette.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using bk::test::FakeResources;

// A look with a skin over resources made in the test (or with no skin at all).
struct LookTest : public ::testing::Test
{
    // Must run after every resources.add, since the store is built from the resources at that
    // point; the look only borrows the skin through a raw pointer.
    void useArt()
    {
        store = std::make_unique<bk::ArtStore> (resources.source());
        skin = std::make_unique<bk::Skin> (*store);
        look.skin = skin.get();
    }

    FakeResources resources;
    std::unique_ptr<bk::ArtStore> store;
    std::unique_ptr<bk::Skin> skin;
    // Declared last so it is destroyed first, before the skin it points at and the store behind
    // that.
    bk::LookAndFeel look;
};

// Counts fully opaque pixels whose red, green and blue each lie within tolerance of colour, which
// detects drawn text without matching exact glyph shapes.
int countNear (const juce::Image& image, juce::Colour colour, int tolerance = 24)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            count += (std::abs (p.getRed() - colour.getRed()) <= tolerance
                      && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                      && std::abs (p.getBlue() - colour.getBlue()) <= tolerance
                      && p.getAlpha() == 255)
                         ? 1
                         : 0;
        }

    return count;
}

//==============================================================================
TEST (LookColours, FrameworkColourIdsCarryThePalette)
{
    // A default look must set each id itself, not merely inherit it, and it starts with no skin.
    const bk::LookAndFeel look;

    const struct
    {
        const char* name;
        int id;
        juce::uint32 argb;
    } ids[] = {
        { "window background", juce::ResizableWindow::backgroundColourId, 0xff1f1d1b },
        { "knob fill", juce::Slider::rotarySliderFillColourId, 0xffff7a3d },
        { "knob outline", juce::Slider::rotarySliderOutlineColourId, 0xff8a4a2a },
        { "slider thumb", juce::Slider::thumbColourId, 0xfff2e9dc },
        { "slider text", juce::Slider::textBoxTextColourId, 0xfff2e9dc },
        { "slider text background", juce::Slider::textBoxBackgroundColourId, 0x00000000 },
        { "slider text outline", juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { "label text", juce::Label::textColourId, 0xfff2e9dc },
        { "button", juce::TextButton::buttonColourId, 0xff2a2724 },
        { "button on", juce::TextButton::buttonOnColourId, 0xffff7a3d },
        { "button text off", juce::TextButton::textColourOffId, 0xfff2e9dc },
        { "button text on", juce::TextButton::textColourOnId, 0xff1f1d1b },
        { "toggle text", juce::ToggleButton::textColourId, 0xfff2e9dc },
        { "toggle tick", juce::ToggleButton::tickColourId, 0xffff7a3d },
        { "combo background", juce::ComboBox::backgroundColourId, 0xff2a2724 },
        { "combo text", juce::ComboBox::textColourId, 0xfff2e9dc },
        { "combo outline", juce::ComboBox::outlineColourId, 0xff4a453f },
        { "menu background", juce::PopupMenu::backgroundColourId, 0xff2a2724 },
        { "menu text", juce::PopupMenu::textColourId, 0xfff2e9dc },
        { "menu highlight", juce::PopupMenu::highlightedBackgroundColourId, 0xffff7a3d },
        { "menu highlighted text", juce::PopupMenu::highlightedTextColourId, 0xff1f1d1b },
    };

    for (const auto& c : ids)
    {
        EXPECT_TRUE (look.isColourSpecified (c.id)) << c.name;
        EXPECT_EQ (look.findColour (c.id).getARGB(), c.argb) << c.name;
    }

    EXPECT_EQ (look.skin, nullptr);
}

TEST (LookText, SliderTextBoxIsCentredIn14PixelTextAndLabelsKeepTheirFont)
{
    bk::LookAndFeel look;
    juce::Slider slider;
    // The test takes ownership of the new text box through a unique_ptr.
    std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));

    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getFont().getHeight(), 14.0f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);

    juce::Label label;
    label.setFont (juce::Font (33.0f).boldened());
    // getLabelFont returns the label's own font, keeping its 33-pixel height and bold style.
    EXPECT_EQ (look.getLabelFont (label).getHeight(), 33.0f);
    EXPECT_TRUE (look.getLabelFont (label).isBold());
}

//==============================================================================
// Knobs are drawn into clear images, 112 x 112 (a 100 x 100 square inside
// the 6-pixel margin) or 152 x 112 (a 140 x 100 area around that square).
constexpr float startAngle = -2.5f;
// The sweep is symmetric about 12 o'clock, so position 0.5 means no rotation.
constexpr float endAngle = 2.5f;

// Draws with the full image as the bounds, so the 6-pixel margin stays a transparent border.
juce::Image drawKnob (bk::LookAndFeel& look, juce::Slider& slider, float position, int width = 112, int height = 112)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    look.drawRotarySlider (g, 0, 0, width, height, position, startAngle, endAngle, slider);
    return image;
}

struct StripFrameCase
{
    const char* name;
    float position;
    int frame;
};

void PrintTo (const StripFrameCase& c, std::ostream* os) { *os << c.name; }

class KnobStrip : public LookTest, public ::testing::WithParamInterface<StripFrameCase>
{};

TEST_P (KnobStrip, ShowsTheNearestFrameWithTiesToEven)
{
    resources.add ("knob1x_png", bk::test::makeStripPng (10, 10, 3));
    resources.add ("common_json", R"({"frames": {"knob": 3}})");
    useArt();
    juce::Slider slider;

    // The frame is position x (frames - 1) rounded to nearest with ties to even: 0.25 x 2 = 0.5
    // gives 0, 0.26 x 2 = 0.52 gives 1, and 0.75 x 2 = 1.5 gives 2.
    const auto image = drawKnob (look, slider, GetParam().position);

    // (8, 8) is just inside the 6-pixel margin, showing the frame stretched over the whole square,
    // while (3, 56) lies in the margin.
    EXPECT_EQ (image.getPixelAt (56, 56), bk::test::cellColour (GetParam().frame));
    EXPECT_EQ (image.getPixelAt (8, 8), bk::test::cellColour (GetParam().frame)) << "the strip fills the area";
    EXPECT_TRUE (image.getPixelAt (3, 56).isTransparent()) << "inside the margin";
}

INSTANTIATE_TEST_SUITE_P (Positions, KnobStrip, ::testing::Values (StripFrameCase { "Start", 0.0f, 0 }, StripFrameCase { "QuarterTiesDownToFrame0", 0.25f, 0 }, StripFrameCase { "JustPastTheQuarter", 0.26f, 1 }, StripFrameCase { "Middle", 0.5f, 1 }, StripFrameCase { "ThreeQuartersTiesUpToFrame2", 0.75f, 2 }, StripFrameCase { "End", 1.0f, 2 }),
                          ByCaseName {});

struct FramesEntryCase
{
    const char* name;
    const char* common; // null: no manifest
    bool strip;
};

void PrintTo (const FramesEntryCase& c, std::ostream* os) { *os << c.name; }

class KnobFramesEntry : public LookTest, public ::testing::WithParamInterface<FramesEntryCase>
{};

TEST_P (KnobFramesEntry, DecidesBetweenStripAndRotatedImage)
{
    // Three 10 x 10 cells: rotated whole, the picture is a 100 x 33 band
    // across the middle of the square; as a strip, cell 0 fills the area.
    resources.add ("knob1x_png", bk::test::makeStripPng (10, 10, 3));

    // A count above one, as a number or as numeric text, makes a strip; a missing, one, zero,
    // negative or non-numeric count draws the whole picture rotated.
    if (GetParam().common != nullptr)
        resources.add ("common_json", std::string (GetParam().common));

    useArt();
    juce::Slider slider;
    const auto image = drawKnob (look, slider, 0.5f);

    if (GetParam().strip)
    {
        // Position 0.5 with three frames picks frame 1, which fills the square from top to bottom.
        EXPECT_EQ (image.getPixelAt (56, 56), bk::test::cellColour (1));
        EXPECT_EQ (image.getPixelAt (56, 10), bk::test::cellColour (1));
    }
    else
    {
        // At position 0.5 the rotation is zero, so the band stays level: (10, 56) falls in its
        // left third, cell 0, and (56, 10) lies above it.
        EXPECT_EQ (image.getPixelAt (56, 56), bk::test::cellColour (1));
        EXPECT_EQ (image.getPixelAt (10, 56), bk::test::cellColour (0));
        EXPECT_TRUE (image.getPixelAt (56, 10).isTransparent());
    }
}

INSTANTIATE_TEST_SUITE_P (Manifests, KnobFramesEntry, ::testing::Values (FramesEntryCase { "NoManifest", nullptr, false }, FramesEntryCase { "OneFrame", R"({"frames": {"knob": 1}})", false }, FramesEntryCase { "ZeroFrames", R"({"frames": {"knob": 0}})", false }, FramesEntryCase { "NegativeFrames", R"({"frames": {"knob": -4}})", false }, FramesEntryCase { "NotANumber", R"({"frames": {"knob": "many"}})", false }, FramesEntryCase { "ThreeFrames", R"({"frames": {"knob": 3}})", true }, FramesEntryCase { "ThreeFramesAsText", R"({"frames": {"knob": "3"}})", true }),
                          ByCaseName {});

TEST_F (LookTest, KnobArtPropertyPicksTheItemAndAMissingItemGivesTheVectorKnob)
{
    resources.add ("dial1x_png", bk::test::makePng (10, 10, juce::Colours::lime));
    useArt();
    juce::Slider slider;

    // The bkKnobArt property names the art item, so "dial" finds dial1x_png and draws it.
    slider.getProperties().set ("bkKnobArt", "dial");
    EXPECT_EQ (drawKnob (look, slider, 0.5f).getPixelAt (56, 56), juce::Colours::lime);

    slider.getProperties().set ("bkKnobArt", "nothing");
    // A name with no art falls back to the vector knob, whose centre is the panel colour.
    EXPECT_EQ (drawKnob (look, slider, 0.5f).getPixelAt (56, 56), bk::Palette::panel);

    // The default name is "knob", which this art lacks.
    slider.getProperties().remove ("bkKnobArt");
    EXPECT_EQ (drawKnob (look, slider, 0.5f).getPixelAt (56, 56), bk::Palette::panel);
}

TEST_F (LookTest, DisabledKnobArtIsVeiledOverExactlyWhatWasDrawn)
{
    resources.add ("knob1x_png", bk::test::makePng (10, 10, juce::Colours::lime));
    resources.add ("strip1x_png", bk::test::makeStripPng (10, 10, 2));
    resources.add ("common_json", R"({"frames": {"strip": 2}})");
    useArt();
    juce::Slider slider;
    slider.setEnabled (false);

    // The expected veil is ink at 55% alpha over whatever colour the art drew; near allows 2 per
    // channel for rounding but needs equal alpha.
    const auto veiled = [] (juce::Colour c) { return c.overlaidWith (bk::Palette::ink.withAlpha (0.55f)); };
    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
               && std::abs (a.getBlue() - b.getBlue()) <= 2 && a.getAlpha() == b.getAlpha();
    };

    {
        // Rotated image: only its square, not the whole 140 x 100 area.
        const auto image = drawKnob (look, slider, 0.5f, 152, 112);
        // In the 152 x 112 image the 100-pixel square spans x 26 to 126, so (20, 56) lies outside
        // it and must stay unveiled.
        EXPECT_TRUE (near (image.getPixelAt (76, 56), veiled (juce::Colours::lime)));
        EXPECT_TRUE (image.getPixelAt (20, 56).isTransparent());
    }
    {
        // Film strip: the whole area.
        slider.getProperties().set ("bkKnobArt", "strip");
        // Position 1 with two frames picks frame 1, and the strip covers the whole 140 x 100 area
        // from x 6, so (20, 56) is veiled art and (3, 56) is margin.
        const auto image = drawKnob (look, slider, 1.0f, 152, 112);
        EXPECT_TRUE (near (image.getPixelAt (20, 56), veiled (bk::test::cellColour (1))));
        EXPECT_TRUE (image.getPixelAt (3, 56).isTransparent());
    }
}

struct VectorKnobCase
{
    const char* name;
    bool enabled;
    float position;
    juce::Colour top;   // the arc at 12 o'clock
    juce::Colour start; // the arc where the sweep starts
};

void PrintTo (const VectorKnobCase& c, std::ostream* os) { *os << c.name; }

class VectorKnob : public ::testing::TestWithParam<VectorKnobCase>
{};

TEST_P (VectorKnob, TrackAndValueArcTakeTheirColoursFromTheState)
{
    const auto& c = GetParam();
    bk::LookAndFeel look;
    juce::Slider slider;
    slider.setEnabled (c.enabled);

    // With no skin the knob is vector: a track over the whole sweep and a value arc from the start
    // to the position, accentDark and accent when enabled, line and dim when disabled.
    const auto image = drawKnob (look, slider, c.position);

    // Arc radius 46.5 about (56, 56) with a 7-pixel stroke.
    EXPECT_EQ (image.getPixelAt (56, 9), c.top);
    // (28, 93) is the sweep's start at -2.5 radians, since 56 + 46.5 sin(-2.5) ≈ 28 and 56 - 46.5
    // cos(-2.5) ≈ 93; the value arc reaches the 12 o'clock point (56, 9) only past position 0.5.
    EXPECT_EQ (image.getPixelAt (28, 93), c.start);
    EXPECT_EQ (image.getPixelAt (56, 56), bk::Palette::panel) << "the body";
}

// At position 0 the value arc is empty, so both points show the track; any position above zero
// colours the start.
INSTANTIATE_TEST_SUITE_P (States, VectorKnob, ::testing::Values (VectorKnobCase { "AtZeroOnlyTheTrack", true, 0.0f, bk::Palette::accentDark, bk::Palette::accentDark }, VectorKnobCase { "JustAboveZero", true, 0.01f, bk::Palette::accentDark, bk::Palette::accent }, VectorKnobCase { "BelowTheTop", true, 0.4f, bk::Palette::accentDark, bk::Palette::accent }, VectorKnobCase { "PastTheTop", true, 0.6f, bk::Palette::accent, bk::Palette::accent }, VectorKnobCase { "DisabledAtZero", false, 0.0f, bk::Palette::line, bk::Palette::line }, VectorKnobCase { "DisabledPastTheTop", false, 0.6f, bk::Palette::dim, bk::Palette::dim }),
                          ByCaseName {});

TEST (VectorKnobPointer, TurnsWithTheValue)
{
    bk::LookAndFeel look;
    juce::Slider slider;

    // Upright in the middle of the sweep: from 4 pixels inside the body's edge.
    EXPECT_EQ (drawKnob (look, slider, 0.5f).getPixelAt (56, 30), bk::Palette::cream);
    // At position 0 the pointer turns 2.5 radians away, leaving (56, 30) on the plain body.
    EXPECT_EQ (drawKnob (look, slider, 0.0f).getPixelAt (56, 30), bk::Palette::panel);
}

//==============================================================================
juce::Image drawButton (bk::LookAndFeel& look, juce::Button& button, bool highlighted, bool down)
{
    button.setSize (100, 40);
    juce::Image image (juce::Image::ARGB, 100, 40, true);
    juce::Graphics g (image);
    // The colour passed in is magenta, yet every expected fill is a palette colour.
    look.drawButtonBackground (g, button, juce::Colours::magenta, highlighted, down);
    return image;
}

TEST (VectorButton, FillFollowsToggleDownAndHover)
{
    bk::LookAndFeel look;

    const struct
    {
        const char* name;
        bool on, highlighted, down;
        juce::Colour fill;
    } cases[] = {
        { "up", false, false, false, bk::Palette::panel },
        { "hover", false, true, false, bk::Palette::panel.brighter (0.08f) },
        { "down", false, true, true, bk::Palette::panel.darker (0.2f) },
        { "on", true, false, false, bk::Palette::accent },
        { "on hover", true, true, false, bk::Palette::accent.brighter (0.08f) },
        { "on down", true, false, true, bk::Palette::accent.darker (0.2f) },
    };

    // Down wins over hover and darkens by 0.2, hover alone brightens by 0.08, and the toggle state
    // chooses accent or panel as the base.
    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto image = drawButton (look, button, c.highlighted, c.down);
        EXPECT_EQ (image.getPixelAt (50, 20), c.fill) << c.name;
    }
}

struct ButtonFrameCase
{
    const char* name;
    int frames; // 0: no frames entry
    bool on, highlighted, down;
    int frame;
};

void PrintTo (const ButtonFrameCase& c, std::ostream* os) { *os << c.name; }

class ButtonStrip : public LookTest, public ::testing::WithParamInterface<ButtonFrameCase>
{};

TEST_P (ButtonStrip, PicksUpDownAndHoverFrames)
{
    const auto& c = GetParam();
    // With no frames entry the strip still has two cells, matching the count the look assumes by
    // default.
    const auto cells = c.frames > 0 ? c.frames : 2;
    resources.add ("button1x_png", bk::test::makeStripPng (10, 10, cells));

    if (c.frames > 0)
        resources.add ("common_json", "{\"frames\": {\"button\": " + std::to_string (c.frames) + "}}");

    useArt();
    juce::TextButton button;
    button.setToggleState (c.on, juce::dontSendNotification);

    const auto image = drawButton (look, button, c.highlighted, c.down);
    // With two frames, down or on shows frame 1 and hover has no frame of its own; with three,
    // hover shows 2 only while neither on nor down, which show 1; a single frame always shows 0.
    EXPECT_EQ (image.getPixelAt (50, 20), bk::test::cellColour (c.frame));
    EXPECT_TRUE (image.getPixelAt (0, 20).isTransparent()) << "drawn one pixel inside the bounds";
}

INSTANTIATE_TEST_SUITE_P (Strips, ButtonStrip, ::testing::Values (ButtonFrameCase { "TwoFramesUp", 2, false, false, false, 0 }, ButtonFrameCase { "TwoFramesHasNoHoverFrame", 2, false, true, false, 0 }, ButtonFrameCase { "TwoFramesDown", 2, false, true, true, 1 }, ButtonFrameCase { "TwoFramesOn", 2, true, false, false, 1 }, ButtonFrameCase { "NoEntryCountsAsTwoFrames", 0, false, true, false, 0 }, ButtonFrameCase { "ThreeFramesHover", 3, false, true, false, 2 }, ButtonFrameCase { "ThreeFramesHoverWhileOn", 3, true, true, false, 1 }, ButtonFrameCase { "ThreeFramesHoverWhileDown", 3, false, true, true, 1 }, ButtonFrameCase { "ThreeFramesUp", 3, false, false, false, 0 }, ButtonFrameCase { "OneFrameEvenWhenOn", 1, true, false, false, 0 }),
                          ByCaseName {});

//==============================================================================
juce::Image drawToggle (bk::LookAndFeel& look, juce::ToggleButton& toggle, bool highlighted = false)
{
    toggle.setSize (100, 40);
    juce::Image image (juce::Image::ARGB, 100, 40, true);
    juce::Graphics g (image);
    // Always drawn not down, so only the hover state varies.
    look.drawToggleButton (g, toggle, highlighted, false);
    return image;
}

TEST_F (LookTest, ToggleArtCarriesItsCaptionOnlyWithoutPanelArt)
{
    resources.add ("toggle1x_png", bk::test::makeStripPng (10, 10, 2));
    useArt();
    juce::ToggleButton toggle ("MIX");
    toggle.setToggleState (true, juce::dontSendNotification);

    // The toggle is on, so the strip shows frame 1, and without panel art the caption is drawn
    // over it in cream.
    const auto withCaption = drawToggle (look, toggle);
    EXPECT_EQ (withCaption.getPixelAt (2, 2), bk::test::cellColour (1));
    EXPECT_GT (countNear (withCaption, bk::Palette::cream), 10);

    // Hover lightens the frame.
    const auto hover = drawToggle (look, toggle, true).getPixelAt (2, 20);
    // (2, 20) is frame art near the left edge, so a redder pixel there shows the hover lightening.
    EXPECT_GT (hover.getRed(), bk::test::cellColour (1).getRed());

    FakeResources withPanel;
    withPanel.add ("toggle1x_png", bk::test::makeStripPng (10, 10, 2));
    withPanel.add ("panel1x_png", bk::test::makePng (4, 3, juce::Colours::black));
    bk::ArtStore panelStore (withPanel.source());
    bk::Skin panelSkin (panelStore);
    // A skin that also has panel art drops the caption, while the frame stays the same.
    look.skin = &panelSkin;

    const auto withoutCaption = drawToggle (look, toggle);
    EXPECT_EQ (withoutCaption.getPixelAt (2, 2), bk::test::cellColour (1));
    EXPECT_EQ (countNear (withoutCaption, bk::Palette::cream), 0);
}

TEST (VectorToggle, LooksLikeATextButton)
{
    bk::LookAndFeel look;

    // Without a skin the toggle draws like a text button: accent fill with ink text when on, panel
    // fill with cream text when off.
    for (const auto on : { false, true })
    {
        juce::ToggleButton toggle ("MIX");
        toggle.setToggleState (on, juce::dontSendNotification);
        const auto image = drawToggle (look, toggle);

        EXPECT_EQ (image.getPixelAt (5, 20), on ? bk::Palette::accent : bk::Palette::panel) << on;
        EXPECT_GT (countNear (image, on ? bk::Palette::ink : bk::Palette::cream), 10) << on;
    }
}

} // namespace
