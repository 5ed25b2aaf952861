// Painting the scene: what a partial repaint leaves on screen, and the room's
// dissolve between two levels.
#include "tests/scene/SceneFixture.h"

#include <cmath>

namespace vesk::test
{
namespace
{

    // Pixels whose channels differ by more than the renderer's own wobble: an
    // anti-aliased edge that crosses the border of a repaint area can come out a
    // few steps different from the same edge painted whole.
    constexpr int channelTolerance = 6;

    struct PixelDiff
    {
        int count = 0;
        juce::Point<int> first;
    };

    PixelDiff differingPixels (const juce::Image& a, const juce::Image& b)
    {
        PixelDiff diff;
        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
        {
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto ca = pa.getPixelColour (x, y);
                const auto cb = pb.getPixelColour (x, y);
                const auto far = std::max ({ std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                             std::abs (ca.getBlue() - cb.getBlue()), std::abs (ca.getAlpha() - cb.getAlpha()) })
                                 > channelTolerance;

                if (far && diff.count++ == 0)
                    diff.first = { x, y };
            }
        }

        return diff;
    }

    //==============================================================================
    struct WindowSize
    {
        int width, height;
    };

    void PrintTo (const WindowSize& size, std::ostream* os) { *os << size.width << " x " << size.height; }

    class PartialRepaint : public SceneTest, public ::testing::WithParamInterface<WindowSize>
    {
    protected:
        // Brings the kept screen up to date the way the framework would: the
        // scene painted again inside each area the tick asked for, and nowhere else.
        void repaintRequested (juce::Image& screen)
        {
            if (recorder->everything)
            {
                screen = render();
            }
            else
            {
                for (const auto& area : recorder->areas)
                {
                    juce::Graphics g (screen);
                    g.reduceClipRegion (area);
                    editor->paint (g);
                }
            }

            recorder->clear();
        }
    };

    TEST_P (PartialRepaint, LeavesTheSamePictureAsAFullRepaint)
    {
        editor->setSize (GetParam().width, GetParam().height);
        auto screen = render();
        recorder->clear();

        // Two bars of drumming with the knob swept through every level and some
        // slow ticks, then the audio stops and everything settles.
        constexpr float dts[] = { 1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 60.0f, 0.1f, 1.0f / 60.0f };
        constexpr float knobs[] = { 35.0f, 55.0f, 80.0f, 100.0f, 60.0f, 20.0f, 0.0f, 42.0f };
        int checked = 0;

        for (int tick = 0; tick < 420; ++tick)
        {
            if (tick % 40 == 0)
                setKnob (knobs[(tick / 40) % 8]);

            const auto dt = dts[tick % 6];

            if (tick < 300)
            {
                const auto beat = tick % 16;
                block (beat == 0 || beat == 10 ? -6.0f : -45.0f,
                       beat == 4 || beat == 12 ? -8.0f : -45.0f,
                       beat == 2 || beat == 7 || beat == 14 ? -10.0f + (float) (tick % 3) : -50.0f,
                       beat < 8 ? 14.0f : 3.0f);
            }

            step (dt);
            repaintRequested (screen);

            if (tick % 7 == 0 || tick == 419)
            {
                const auto diff = differingPixels (screen, render());
                ASSERT_EQ (diff.count, 0) << "stale pixels after tick " << tick << ", first at "
                                          << diff.first.toString();
                ++checked;
            }
        }

        EXPECT_GT (checked, 50);
    }

    INSTANTIATE_TEST_SUITE_P (
        ScenePainting, PartialRepaint,
        ::testing::Values (WindowSize { 560, 420 }, WindowSize { 843, 611 }, WindowSize { 1120, 700 }),
        [] (const auto& instance) { return std::to_string (instance.param.width) + "x" + std::to_string (instance.param.height); });

    //==============================================================================
    using ScenePainting = SceneTest;

    TEST_F (ScenePainting, HalfwayThroughADissolveTheSceneShowsBothLevelsInPatches)
    {
        setKnob (20.0f);
        freshEditor();
        ASSERT_EQ (inside (*editor).level, 1);
        const auto before = render();

        setKnob (35.0f);
        step (0.0625f);
        step (0.0625f);
        ASSERT_EQ (inside (*editor).level, 2);
        ASSERT_FLOAT_EQ (inside (*editor).blend, 0.5f);
        const auto halfway = render();

        for (int i = 0; i < 3; ++i)
            step (0.0625f);
        ASSERT_EQ (inside (*editor).blend, 1.0f);
        const auto after = render();

        // Only pixels where the two levels differ clearly tell which one shows.
        const auto distance = [] (juce::Colour p, juce::Colour q) {
            return std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                               std::abs (p.getBlue() - q.getBlue()) });
        };
        const auto within = [] (int v, int p, int q) { return v >= std::min (p, q) - 2 && v <= std::max (p, q) + 2; };
        int telling = 0, asBefore = 0, asAfter = 0, between = 0, outside = 0;

        // Between these two levels only the room and the head change.
        for (int y = 0; y < after.getHeight(); ++y)
        {
            for (int x = 0; x < after.getWidth(); ++x)
            {
                const auto b = before.getPixelAt (x, y), h = halfway.getPixelAt (x, y), a = after.getPixelAt (x, y);

                if (distance (a, b) < 40)
                    continue;

                ++telling;

                if (distance (h, b) <= 2)
                    ++asBefore;
                else if (distance (h, a) <= 2)
                    ++asAfter;
                else if (within (h.getRed(), b.getRed(), a.getRed()) && within (h.getGreen(), b.getGreen(), a.getGreen())
                         && within (h.getBlue(), b.getBlue(), a.getBlue()))
                    ++between;
                else
                    ++outside;
            }
        }

        ASSERT_GT (telling, 2000) << "the two levels must look different";
        // Through the soft mask edges the old head's rim over the body and the
        // new head over it do not mix linearly; anything more is a wrong layer.
        EXPECT_LT (outside, telling / 100);
        EXPECT_GT (asBefore, telling / 5);
        EXPECT_GT (asAfter, telling / 5);
        EXPECT_LT (between, telling / 3) << "a patchy dissolve, not a cross-fade";
    }

} // namespace
} // namespace vesk::test
