// The scaled pictures: a scene drawn from them looks as the same scene drawn
// by resampling every picture on every paint, at the design size, at whole
// multiples of it and in between, resting and in the middle of a hit, once
// the art thread has scaled the pictures and on a placement's first paint.
#include "EditorHarness.h"
#include "tests/scene/MeterBlock.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Rounding when a sample is stored and blended again, nothing more.
constexpr int levelTolerance = 2;

struct Scene
{
    const char* name;
    int width, height;
    float knob;
    bool hits; // loud bands with deep gain reduction for a tenth of a second
    int ticks; // scene ticks before the pictures are taken, quiet after the hits
};

void PrintTo (const Scene& scene, std::ostream* os)
{
    *os << scene.name;
}

int largestChannelDifference (const juce::Image& a, const juce::Image& b, juce::Point<int>& where)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            const auto d = std::max ({ std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                       std::abs (ca.getBlue() - cb.getBlue()),
                                       std::abs (ca.getAlpha() - cb.getAlpha()) });

            if (d > largest)
            {
                largest = d;
                where = { x, y };
            }
        }
    }

    return largest;
}

class ScaledPictures : public ::testing::TestWithParam<Scene>
{
protected:
    void SetUp() override
    {
        auto* parameter = processor.parameterState.getParameter ("vesk");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (GetParam().knob));

        editor = std::make_unique<VeskEditor> (processor);
        inside (*editor).ticker.stopTimer();
        editor->setSize (GetParam().width, GetParam().height);

        // As the render tool feeds it: one block a tick, the hit on the first.
        for (int tick = 0; tick < GetParam().ticks; ++tick)
        {
            if (GetParam().hits && tick < 6)
                vesk::test::meterBlock (processor, -4.0f, -8.0f, -12.0f, 12.0f);
            else
                vesk::test::meterBlock (processor, -100.0f, -100.0f, -100.0f, 0.0f);

            editor->tick (1.0f / 60.0f);
        }

        // Every picture of the scale decoded, so both ways draw from the same.
        render();
        ASSERT_TRUE (vesk::test::runMessagesUntil ([this] { return inside (*editor).warmImages.size() == 44; },
                                                   20000));
    }

    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        return image;
    }

    void expectTheSame (const juce::Image& plain, const juce::Image& scaled)
    {
        juce::Point<int> where;
        const auto difference = largestChannelDifference (plain, scaled, where);
        RecordProperty ("largestDifference", difference);
        EXPECT_LE (difference, levelTolerance) << "at " << where.toString();
    }

    int scaledPicturesShown()
    {
        int shown = 0;

        for (const auto& [name, placements] : inside (*editor).scaledPictures)
            for (const auto& placement : placements)
                shown += placement.image.isValid() ? 1 : 0;

        // The plate stands in for the panel, the lettering and the room.
        return shown + (inside (*editor).plate.isValid() ? 1 : 0);
    }

    VeskProcessor processor;
    std::unique_ptr<VeskEditor> editor;
};

TEST_P (ScaledPictures, ShowTheSceneAsThePlainDrawDoes)
{
    inside (*editor).useScaledPictures = false;
    const auto plain = render();

    // A few paints, as a window's frames: a placement is scaled once it has
    // shown on more than the two frames a ripple's step lasts.
    inside (*editor).useScaledPictures = true;

    for (int frame = 0; frame < 3; ++frame)
        render();

    ASSERT_TRUE (vesk::test::runMessagesUntil ([this] { return inside (*editor).scaledPending == 0; }, 20000));
    const auto scaled = render();

    // The panel and every layer at rest come from the scaled pictures.
    ASSERT_GE (scaledPicturesShown(), GetParam().hits ? 2 : 12);

    expectTheSame (plain, scaled);
}

// The first paints of a placement, before the art thread has scaled
// anything for it: every moving layer of a playing window is drawn this
// way, the ripples and the drops growing, the stands and the leg swinging.
TEST_P (ScaledPictures, ShowTheSceneOnAPlacementsFirstPaintAsThePlainDrawDoes)
{
    inside (*editor).useScaledPictures = false;
    const auto plain = render();

    inside (*editor).useScaledPictures = true;
    expectTheSame (plain, render());
}

INSTANTIATE_TEST_SUITE_P (
    Scenes, ScaledPictures,
    // clang-format off
    ::testing::Values (Scene { "DesignSizeKnob0",                      560,  420,  0.0f,   false, 6 },
                       Scene { "DesignSizeKnob100Hits",                560,  420,  100.0f, true,  6 },
                       Scene { "DoubleKnob35Hits",                     1120, 840,  35.0f,  true,  6 },
                       Scene { "DoubleKnob100",                        1120, 840,  100.0f, false, 6 },
                       Scene { "TripleKnob35",                         1680, 1260, 35.0f,  false, 6 },
                       Scene { "TripleKnob0Hits",                      1680, 1260, 0.0f,   true,  6 },
                       Scene { "BetweenKnob35Hits",                    777,  555,  35.0f,  true,  6 },
                       Scene { "BetweenKnob100",                       777,  555,  100.0f, false, 6 },
                       Scene { "BetweenKnob0",                         777,  555,  0.0f,   false, 6 },
                       Scene { "DoubleLessTitleBarKnob100Hits",        1092, 819,  100.0f, true,  6 },
                       // After the hits: the stands swinging back, the leg
                       // coming down, the drops running and the figure
                       // rising again, each between pixels.
                       Scene { "TripleKnob100HitsSettling",            1680, 1260, 100.0f, true,  21 },
                       Scene { "BetweenKnob0HitsSettling",             777,  555,  0.0f,   true,  14 },
                       Scene { "DoubleLessTitleBarKnob35HitsSettling", 1092, 819,  35.0f,  true,  27 },
                       // The ripples a third grown and fading with the
                       // castle still pushed, a drop grown past the warm
                       // pictures' density, the hose blowing.
                       Scene { "DoubleKnob100RipplesAndDrop",          1120, 840,  100.0f, true,  14 },
                       Scene { "DesignSizeKnob100RipplesAndDrop",      560,  420,  100.0f, true,  16 },
                       Scene { "TripleKnob75RipplesPushed",            1680, 1260, 75.0f,  true,  12 },
                       Scene { "BetweenKnob50RipplesPushed",           777,  555,  50.0f,  true,  9 },
                       Scene { "DoubleLessTitleBarKnob100RipplesLate", 1092, 819,  100.0f, true,  18 },
                       // The castle pushed part of the way down and rising:
                       // the squash of every line between rows.
                       Scene { "DesignSizeKnob35HitsPushed",           560,  420,  35.0f,  true,  10 },
                       Scene { "DoubleKnob100HitsPushed",              1120, 840,  100.0f, true,  12 },
                       Scene { "TripleKnob35HitsPushed",               1680, 1260, 35.0f,  true,  13 },
                       Scene { "BetweenKnob100HitsPushed",             777,  555,  100.0f, true,  11 },
                       // The figure rising back to within an eighth of a
                       // pixel of whole pixels, where the renderer blits a
                       // picture unfiltered at the rounded place.
                       Scene { "DoubleKnob100HitsNearlyWhole",         1120, 840,  100.0f, true,  9 },
                       Scene { "DoubleKnob0HitsNearlyWhole",           1120, 840,  0.0f,   true,  9 }),
    // clang-format on
    ByCaseName {});

} // namespace
