/*
 * Tests how the editor picks an art scale and warms decoded pictures. artScaleIndex maps a display
 * pixel scale to 1, 2 or 3. warmArt decodes every picture of the embedded art at that scale off
 * the message thread, and the results reach warmImages only while the message loop runs. A new
 * scale empties the map and ignores late results of the old cycle. The first paint starts warming
 * at the screen's scale, and an editor built with a picture missing never warms.
 */
#include "EditorHarness.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Every picture stem of the embedded table, and its size at scale 1.
std::map<juce::String, juce::Point<int>> pictureSizesAtScale1()
{
    // Only resources ending in "1x_png" count. Each is decoded here to learn its size, and its
    // stem is the name with those six characters dropped.
    const auto art = VeskEditor::artSource();
    std::map<juce::String, juce::Point<int>> sizes;

    for (int i = 0; i < art.resourceCount; ++i)
    {
        const juce::String name (art.resourceNames[i]);

        if (! name.endsWith ("1x_png"))
            continue;

        int size = 0;
        const auto* data = art.getResource (art.resourceNames[i], size);
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        sizes[name.dropLastCharacters (6)] = { image.getWidth(), image.getHeight() };
    }

    return sizes;
}

struct ScaleCase
{
    const char* name;
    float pixelScale;
    int artScale;
};

void PrintTo (const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ArtScaleIndex : public ::testing::TestWithParam<ScaleCase>
{};

TEST_P (ArtScaleIndex, PicksTheSmallestScaleThatIsSharpEnough)
{
    // A pixel scale a hair above 1 (1.0005) still takes 1x while 1.002 takes 2x. Anything up to 1,
    // NaN and infinity give 1x, and finite scales above 3 stay at 3x.
    EXPECT_EQ (VeskEditor::artScaleIndex (GetParam().pixelScale), GetParam().artScale);
}

INSTANTIATE_TEST_SUITE_P (
    PixelScales, ArtScaleIndex,
    ::testing::Values (ScaleCase { "JustOverOneKeeps1x", 1.0005f, 1 },
                       ScaleCase { "OverOneTakes2x", 1.002f, 2 },
                       ScaleCase { "TwoTakes2x", 2.0f, 2 },
                       ScaleCase { "OverThreeStaysAt3x", 3.5f, 3 },
                       ScaleCase { "HalfTakes1x", 0.5f, 1 },
                       ScaleCase { "ZeroTakes1x", 0.0f, 1 },
                       ScaleCase { "NegativeTakes1x", -2.0f, 1 },
                       ScaleCase { "HugeStaysAt3x", 1.0e9f, 3 },
                       ScaleCase { "NotANumberTakes1x", std::numeric_limits<float>::quiet_NaN(), 1 },
                       ScaleCase { "InfinityTakes1x", std::numeric_limits<float>::infinity(), 1 }),
    ByCaseName {});

class ArtWarming : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<VeskEditor> (processor);
        // Stopping the ticker keeps animation ticks out of the message loop that these tests pump.
        inside (*editor).ticker.stopTimer();
    }

    bool warmed (size_t count)
    {
        // Pumps messages for up to 10 s until exactly count pictures have arrived; returns false
        // on time-out.
        return vesk::test::runMessagesUntil ([&] { return inside (*editor).warmImages.size() == count; }, 10000);
    }

    VeskProcessor processor;
    std::unique_ptr<VeskEditor> editor;
};

TEST_F (ArtWarming, DecodesEveryPictureOfTheScaleOnTheArtThread)
{
    const auto sizes = pictureSizesAtScale1();
    // All 44 stems must arrive at twice their 1x width and height.
    ASSERT_EQ (sizes.size(), 44u);

    inside (*editor).warmArt (2);
    EXPECT_EQ (inside (*editor).warmScale, 2);
    EXPECT_TRUE (inside (*editor).warmImages.empty()); // nothing arrives until the message loop runs
    ASSERT_TRUE (warmed (44));

    for (const auto& [stem, size] : sizes)
    {
        const auto found = inside (*editor).warmImages.find (stem);
        ASSERT_NE (found, inside (*editor).warmImages.end()) << stem;
        EXPECT_EQ (found->second.getWidth(), size.x * 2) << stem;
        EXPECT_EQ (found->second.getHeight(), size.y * 2) << stem;
    }
}

TEST_F (ArtWarming, AChangeOfScaleDropsTheOldCycle)
{
    inside (*editor).warmArt (2);
    // This waits only for the first picture of scale 2, so the change to scale 3 comes in the
    // middle of that cycle.
    vesk::test::runMessagesUntil ([&] { return ! inside (*editor).warmImages.empty(); }, 10000);

    inside (*editor).warmArt (3);
    EXPECT_TRUE (inside (*editor).warmImages.empty());
    EXPECT_EQ (inside (*editor).warmScale, 3);
    ASSERT_TRUE (warmed (44));

    // Let any late result of the old cycle arrive: none may be taken.
    vesk::test::runMessagesFor (100);
    const auto sizes = pictureSizesAtScale1();

    for (const auto& [stem, image] : inside (*editor).warmImages)
        EXPECT_EQ (image.getWidth(), sizes.at (stem).x * 3) << stem;
}

TEST_F (ArtWarming, AScaleThatIsCurrentAgainTakesItsPictures)
{
    inside (*editor).warmArt (2);
    inside (*editor).warmArt (3);
    // Going from 2 to 3 and back to 2 before the loop runs must still end with all 44 pictures at
    // twice their 1x width.
    inside (*editor).warmArt (2);
    ASSERT_TRUE (warmed (44));

    const auto sizes = pictureSizesAtScale1();

    for (const auto& [stem, image] : inside (*editor).warmImages)
        EXPECT_EQ (image.getWidth(), sizes.at (stem).x * 2) << stem;
}

TEST_F (ArtWarming, TheFirstScenePaintStartsWarmingAtTheScaleOfTheScreen)
{
    // At 1120×840, twice the design size, the first paint must start warming at scale 2.
    editor->setSize (1120, 840);
    juce::Image canvas (juce::Image::ARGB, 1120, 840, true);

    {
        juce::Graphics g (canvas);
        editor->paint (g);
    }

    EXPECT_EQ (inside (*editor).warmScale, 2);
    ASSERT_TRUE (warmed (44));
}

TEST (ArtWarmingFallback, TheFallbackLookNeverWarms)
{
    VeskProcessor processor;
    std::unique_ptr<VeskEditor> editor;

    {
        // The editor is built while "sweat" is missing from the art, which puts it on the fallback
        // look; after a paint, warmScale stays 0.
        vesk::test::ArtWithGaps art;
        art.remove ("sweat");
        editor = std::make_unique<VeskEditor> (processor);
    }

    juce::Image canvas (juce::Image::ARGB, 560, 420, true);
    juce::Graphics g (canvas);
    editor->paint (g);
    EXPECT_EQ (inside (*editor).warmScale, 0);
}

} // namespace
