/*
 * Tests how an ArtItem holds PNG data per pixel density from 1 to 3 and picks which density to
 * decode for a pixel scale. It also checks that decoding happens lazily, and that the item draws
 * whole pictures, single frames cut from a strip, and rotated pictures. Fixture PNGs carry their
 * density in their width, so a test can read back which one was picked. The choice table runs
 * combinations of present densities against ordinary, fractional, zero, negative, NaN and infinite
 * scales.
 */
#include "ArtFixtures.h"

#include "editor-kit/ArtItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace
{

using bk::test::makePng;

// Fixture pictures whose width tells which density was chosen: 10 pixels
// wide at 1x, 20 at 2x, 30 at 3x.
struct ScaledPictures
{
    // Widths 10, 20 and 30 divide by 10 to give the scale back in chosenScale, and every picture
    // keeps the same 5:2 shape.
    juce::MemoryBlock pngs[3] = { makePng (10, 4, juce::Colours::red),
                                  makePng (20, 8, juce::Colours::green),
                                  makePng (30, 12, juce::Colours::blue) };

    // scales is a digit string such as "13"; each digit d stores pngs[d - 1] at scale d, so only
    // '1' to '3' are valid.
    void fill (bk::ArtItem& item, const char* scales)
    {
        for (auto* s = scales; *s != 0; ++s)
        {
            const auto scale = *s - '0';
            item.setData (scale, pngs[scale - 1].getData(), (int) pngs[scale - 1].getSize());
        }
    }
};

int chosenScale (const juce::Image& image)
{
    // An image that was never decoded reads as 0, which differs from every real scale.
    return image.isValid() ? image.getWidth() / 10 : 0;
}

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

struct ScaleCase
{
    const char* scalesPresent;
    float pixelScale;
    int expected;
};

// gtest calls this to print a case as its present scales and pixel scale instead of raw bytes.
void PrintTo (const ScaleCase& c, std::ostream* out)
{
    *out << "scales " << c.scalesPresent << " at " << c.pixelScale;
}

class ArtItemScaleChoice : public ::testing::TestWithParam<ScaleCase>
{};

TEST_P (ArtItemScaleChoice, PicksTheDensityAndFallsBackDenserFirst)
{
    const auto& c = GetParam();
    ScaledPictures pictures;
    bk::ArtItem item;
    pictures.fill (item, c.scalesPresent);

    EXPECT_EQ (chosenScale (item.getImage (c.pixelScale)), c.expected)
        << "present " << c.scalesPresent << " at pixel scale " << c.pixelScale;
}

// NaN and negative scales end at the sparsest density and positive infinity at the densest, so the
// choice always lands on a present density.
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

// clang-format off
INSTANTIATE_TEST_SUITE_P (Densities, ArtItemScaleChoice, ::testing::Values (
    //         present  pixel scale  chosen
    ScaleCase { "123",   1.0f,        1 },
    ScaleCase { "123",   1.0005f,     1 },
    ScaleCase { "123",   1.002f,      2 },
    ScaleCase { "123",   2.0f,        2 },
    ScaleCase { "123",   2.5f,        3 },
    ScaleCase { "123",   4.0f,        3 },
    ScaleCase { "123",   0.0f,        1 },
    ScaleCase { "123",  -2.0f,        1 },
    ScaleCase { "123",   nan,         1 },
    ScaleCase { "123",   inf,         3 },
    ScaleCase { "123",  -inf,         1 },
    ScaleCase { "123",   3.0e38f,     3 },
    ScaleCase { "123",  -3.0e38f,     1 },
    ScaleCase { "13",    2.0f,        3 },
    ScaleCase { "13",    1.0f,        1 },
    ScaleCase { "12",    1.0f,        1 },
    ScaleCase { "12",    3.0f,        2 },
    ScaleCase { "23",    1.0f,        2 },
    ScaleCase { "1",     3.0f,        1 },
    ScaleCase { "2",     1.0f,        2 },
    ScaleCase { "2",     3.0f,        2 },
    ScaleCase { "3",     1.0f,        3 }));
// clang-format on

TEST (ArtItem, EmptyItemYieldsNothingToDraw)
{
    bk::ArtItem item;
    juce::Image canvas (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (canvas);
    const juce::Rectangle<float> area (0, 0, 8, 8);

    // With nothing set, every query and draw reports false or empty rather than failing.
    EXPECT_FALSE (item.getImage (1.0f).isValid());
    EXPECT_EQ (item.getDesignSize(), juce::Point<int>());
    EXPECT_FALSE (item.draw (g, area, 1.0f, juce::RectanglePlacement::centred));
    EXPECT_FALSE (item.drawFrame (g, area, 1.0f, 0, 1));
    EXPECT_FALSE (item.drawRotated (g, area, 1.0f, 0.0f));
}

TEST (ArtItem, IgnoresUnusableData)
{
    const auto png = makePng (2, 2, juce::Colours::red);
    const auto size = (int) png.getSize();
    bk::ArtItem item;

    // Scales outside 1 to 3, a null pointer, and zero or negative sizes are all rejected, so
    // maxScale stays 0.
    item.setData (0, png.getData(), size);
    item.setData (4, png.getData(), size);
    item.setData (1, nullptr, size);
    item.setData (1, png.getData(), 0);
    item.setData (1, png.getData(), -1);

    EXPECT_EQ (item.maxScale, 0);
    EXPECT_FALSE (item.getImage (1.0f).isValid());
}

TEST (ArtItem, LaterDataForTheSameScaleWins)
{
    const auto first = makePng (3, 3, juce::Colours::red);
    const auto second = makePng (5, 5, juce::Colours::red);
    bk::ArtItem item;

    // Both go to scale 2; the second replaces the first, which the widths 3 and 5 tell apart.
    item.setData (2, first.getData(), (int) first.getSize());
    item.setData (2, second.getData(), (int) second.getSize());

    EXPECT_EQ (item.maxScale, 2);
    EXPECT_EQ (item.getImage (2.0f).getWidth(), 5);
}

TEST (ArtItem, DecodesOnlyTheChosenDensity)
{
    ScaledPictures pictures;
    bk::ArtItem item;
    pictures.fill (item, "123");

    // Only slot 0 (scale 1) is decoded; the denser slots stay undecoded until a request chooses
    // them.
    item.getImage (1.0f);

    EXPECT_TRUE (item.slots[0].image.isValid());
    EXPECT_FALSE (item.slots[1].image.isValid());
    EXPECT_FALSE (item.slots[2].image.isValid());
}

TEST (ArtItem, UndecodableDataDrawsNothingAndIsNotReplacedByAnotherDensity)
{
    const auto good = makePng (10, 10, juce::Colours::red);
    // Text rather than PNG bytes is stored at scale 2, while scale 1 holds a good picture.
    const char garbage[] = "not a picture at all";
    bk::ArtItem item;
    item.setData (1, good.getData(), (int) good.getSize());
    item.setData (2, garbage, (int) sizeof (garbage));

    juce::Image canvas (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (canvas);
    const juce::Rectangle<float> area (0, 0, 10, 10);

    // A failed decode at the chosen density does not fall back to scale 1. The image, every draw
    // and the design size come out empty, and the canvas stays clear.
    EXPECT_FALSE (item.getImage (2.0f).isValid());
    EXPECT_FALSE (item.draw (g, area, 2.0f, juce::RectanglePlacement::stretchToFit));
    EXPECT_FALSE (item.drawFrame (g, area, 2.0f, 0, 1));
    EXPECT_FALSE (item.drawRotated (g, area, 2.0f, 0.0f));
    EXPECT_EQ (item.getDesignSize(), juce::Point<int>());
    EXPECT_TRUE (canvas.getPixelAt (5, 5).isTransparent());

    // Scale 1 still draws, so the bad slot affects only requests that choose scale 2.
    EXPECT_TRUE (item.draw (g, area, 1.0f, juce::RectanglePlacement::stretchToFit));
}

TEST (ArtItem, DrawIntoAnEmptyAreaDecodesNothing)
{
    ScaledPictures pictures;
    bk::ArtItem item;
    pictures.fill (item, "1");
    juce::Image canvas (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (canvas);

    // Zero width and negative height both count as empty, and this is checked before any decode,
    // so slot 0 stays undecoded.
    EXPECT_FALSE (item.draw (g, { 0, 0, 0, 10 }, 1.0f, juce::RectanglePlacement::centred));
    EXPECT_FALSE (item.draw (g, { 0, 0, 10, -1 }, 1.0f, juce::RectanglePlacement::centred));
    EXPECT_FALSE (item.slots[0].image.isValid());
}

TEST (ArtItem, DesignSizeComesFromTheDensestPicture)
{
    const auto oneX = makePng (7, 7, juce::Colours::red);
    const auto threeX = makePng (301, 152, juce::Colours::red);
    bk::ArtItem item;
    item.setData (1, oneX.getData(), (int) oneX.getSize());
    item.setData (3, threeX.getData(), (int) threeX.getSize());

    // Design size is the densest picture's size divided by its scale, truncated: 301 / 3 = 100 and
    // 152 / 3 = 50.
    EXPECT_EQ (item.getDesignSize(), juce::Point<int> (100, 50));
}

TEST (ArtItem, DrawPlacesTheWholePicture)
{
    const auto png = makePng (4, 4, juce::Colours::red);
    bk::ArtItem item;
    item.setData (1, png.getData(), (int) png.getSize());
    juce::Image canvas (juce::Image::ARGB, 20, 10, true);
    juce::Graphics g (canvas);

    // centred keeps the square shape, so the 4 x 4 picture grows to 10 x 10 in the middle of the
    // 20 x 10 canvas, covering x 5 to 14. Points at x 2 and 18 fall outside it.
    ASSERT_TRUE (item.draw (g, { 0, 0, 20, 10 }, 1.0f, juce::RectanglePlacement::centred));

    EXPECT_EQ (pixel (canvas, 10, 5), juce::Colours::red);
    EXPECT_TRUE (pixel (canvas, 2, 5).isTransparent());
    EXPECT_TRUE (pixel (canvas, 18, 5).isTransparent());
}

TEST (ArtItem, DrawFrameCutsOneCellAndClampsTheIndex)
{
    // Three 4 x 4 cells side by side, coloured by cellColour.
    const auto strip = bk::test::makeStripPng (4, 4, 3);
    bk::ArtItem item;
    item.setData (1, strip.getData(), (int) strip.getSize());

    struct FrameCase
    {
        int index;
        int expectedCell;
    };

    // Indexes below 0 clamp to the first cell and indexes at or past the count clamp to the last.
    // Each frame fills the 8 x 8 canvas, which is checked at two opposite corners.
    for (const auto c : { FrameCase { -1, 0 }, FrameCase { 0, 0 }, FrameCase { 1, 1 },
                          FrameCase { 2, 2 }, FrameCase { 3, 2 }, FrameCase { 99, 2 } })
    {
        juce::Image canvas (juce::Image::ARGB, 8, 8, true);
        juce::Graphics g (canvas);

        ASSERT_TRUE (item.drawFrame (g, { 0, 0, 8, 8 }, 1.0f, c.index, 3)) << c.index;
        EXPECT_EQ (pixel (canvas, 1, 1), bk::test::cellColour (c.expectedCell)) << c.index;
        EXPECT_EQ (pixel (canvas, 6, 6), bk::test::cellColour (c.expectedCell)) << c.index;
    }

    juce::Image canvas (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (canvas);
    // A count of 0, a count whose cells would be under a pixel wide (12 / 13), and an empty area
    // each draw nothing.
    EXPECT_FALSE (item.drawFrame (g, { 0, 0, 8, 8 }, 1.0f, 0, 0));
    EXPECT_FALSE (item.drawFrame (g, { 0, 0, 8, 8 }, 1.0f, 0, 13)); // cells narrower than a pixel
    EXPECT_FALSE (item.drawFrame (g, { 0, 0, 0, 8 }, 1.0f, 0, 3));
}

TEST (ArtItem, DrawRotatedTurnsAboutTheCentreAtTheAreaWidth)
{
    // Left half red, right half blue; a quarter turn clockwise puts red on top.
    juce::Image picture (juce::Image::ARGB, 20, 10, false);
    picture.clear ({ 0, 0, 10, 10 }, juce::Colours::red);
    picture.clear ({ 10, 0, 10, 10 }, juce::Colours::blue);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture, png);

    bk::ArtItem item;
    item.setData (1, png.getData(), (int) png.getDataSize());

    juce::Image canvas (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (canvas);
        // The area is square, but the picture is scaled to the area's width (40 x 20) and then
        // turned about the centre, so it ends up 20 wide and 40 tall.
        ASSERT_TRUE (item.drawRotated (g, { 0, 0, 40, 40 }, 1.0f, juce::MathConstants<float>::halfPi));
        // This is drawn after the real rotation in the same context; an empty area returns false
        // and paints nothing over it.
        EXPECT_FALSE (item.drawRotated (g, { 0, 0, 0, 40 }, 1.0f, 0.0f));
    }

    // These points lie 14 pixels above and below the centre of the 40 x 40 canvas, inside the top
    // and bottom halves of the turned picture.
    EXPECT_EQ (pixel (canvas, 20, 6), juce::Colours::red);
    EXPECT_EQ (pixel (canvas, 20, 34), juce::Colours::blue);
    // Scaled to 40 x 20 and turned upright: the sides of the square stay clear.
    EXPECT_TRUE (pixel (canvas, 4, 20).isTransparent());
    EXPECT_TRUE (pixel (canvas, 36, 20).isTransparent());
}

} // namespace
