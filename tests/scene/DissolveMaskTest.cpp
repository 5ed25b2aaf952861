// The dissolve masks: the ranked value noise and the masks cut from it.
#include "scene/VeskEditor.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <array>

namespace vesk::test
{
namespace
{

    constexpr int roomSeed = 0x524F4F4D; // "ROOM"
    constexpr int headSeed = 0x48454144; // "HEAD"

    // Returns a cleared single-channel image, so every pixel starts at zero.
    juce::Image singleChannel (int width, int height)
    {
        return { juce::Image::SingleChannel, width, height, true };
    }

    // Reads the byte at column x of row y, stepping by the pixel stride, which is the value of a
    // single-channel pixel.
    int pixel (const juce::Image& image, int x, int y)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        return data.getLinePointer (y)[x * data.pixelStride];
    }

    // Counts the pixels at each of the 256 levels; the counts add up to width times height.
    std::array<int, 256> histogram (const juce::Image& image)
    {
        std::array<int, 256> counts {};

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ++counts[(size_t) pixel (image, x, y)];

        return counts;
    }

    //==============================================================================
    struct MaskCase
    {
        // The value written to every noise pixel, the blend passed in, and the mask value
        // expected; the inverse is expected at 255 minus it.
        int noise;
        float blend;
        int mask;
    };

    TEST (DissolveMasks, MaskAndInverseForANoiseLevelAndBlend)
    {
        // Halfway the threshold is 127.5 and the ramp six mask steps per noise level.
        // clang-format off
    for (const auto c : { MaskCase { 127, 0.5f, 131 }, MaskCase { 128, 0.5f, 125 }, MaskCase { 106, 0.5f, 255 },
                          MaskCase { 107, 0.5f, 251 }, MaskCase { 149, 0.5f, 0 },    MaskCase { 148, 0.5f, 5 },
                          MaskCase { 0, 0.0f, 0 },     MaskCase { 255, 0.0f, 0 },    MaskCase { 0, 1.0f, 255 },
                          MaskCase { 255, 1.0f, 255 } })
        // clang-format on
        {
            // With uniform noise all six mask pixels are equal, so reading the last one at (2, 1)
            // stands for the whole image.
            auto noise = singleChannel (3, 2);
            {
                // The writer's scope ends before the masks are built, so the noise is no longer
                // mapped for writing when it is read.
                juce::Image::BitmapData data (noise, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 3; ++x)
                        data.getLinePointer (y)[x * data.pixelStride] = (juce::uint8) c.noise;
            }
            auto mask = singleChannel (3, 2);
            auto inverse = singleChannel (3, 2);

            VeskEditor::buildDissolveMasks (noise, mask, &inverse, c.blend);

            EXPECT_EQ (pixel (mask, 2, 1), c.mask) << "noise " << c.noise << ", blend " << c.blend;
            EXPECT_EQ (pixel (inverse, 2, 1), 255 - c.mask) << "noise " << c.noise << ", blend " << c.blend;
        }
    }

    TEST (DissolveMasks, ClosedAtTheStartOpenAtTheEndAndHalfOpenHalfway)
    {
        juce::Image noise;
        VeskEditor::makeNoiseImage (noise, 280, 210, roomSeed, 5, 3);
        auto mask = singleChannel (280, 210);
        auto inverse = singleChannel (280, 210);

        struct Case
        {
            float blend;
            float openFraction;
            float tolerance;
        };

        // A mask pixel counts as open at level 128 or above; at blend 0.25 the expected share is
        // (76.5 - 25.5) / 255 = 0.2, and the two ends allow no tolerance at all.
        for (const auto c : { Case { 0.0f, 0.0f, 0.0f }, Case { 0.25f, (306.0f * 0.25f - 25.5f) / 255.0f, 0.01f },
                              Case { 0.5f, 0.5f, 0.01f }, Case { 1.0f, 1.0f, 0.0f } })
        {
            VeskEditor::buildDissolveMasks (noise, mask, &inverse, c.blend);
            const auto counts = histogram (mask);
            int open = 0;

            for (int level = 128; level < 256; ++level)
                open += counts[(size_t) level];

            EXPECT_NEAR ((float) open / (280.0f * 210.0f), c.openFraction, c.tolerance) << "blend " << c.blend;

            // At the ends the masks must be solid: all 58800 mask pixels at 0 for blend 0 or at
            // 255 for blend 1, and every inverse pixel at the other extreme.
            if (c.blend == 0.0f || c.blend == 1.0f)
            {
                const auto full = c.blend == 1.0f ? 255 : 0;
                EXPECT_EQ (histogram (mask)[(size_t) full], 280 * 210);
                EXPECT_EQ (histogram (inverse)[(size_t) (255 - full)], 280 * 210);
            }
        }
    }

    TEST (DissolveMasks, WithoutAnInverseOnlyTheMaskIsWritten)
    {
        // The noise stays all zero, yet blend 1 must still open all 64 mask pixels when no inverse
        // is given.
        auto noise = singleChannel (8, 8);
        auto mask = singleChannel (8, 8);
        VeskEditor::buildDissolveMasks (noise, mask, nullptr, 1.0f);
        EXPECT_EQ (histogram (mask)[255], 64);
    }

    //==============================================================================
    struct NoiseCase
    {
        // name is what PrintTo shows; the other fields go straight to makeNoiseImage.
        const char* name;
        int width, height, seed, cells, octaves;
    };

    void PrintTo (const NoiseCase& c, std::ostream* os) { *os << c.name; }

    class NoiseImage : public ::testing::TestWithParam<NoiseCase>
    {};

    TEST_P (NoiseImage, SpreadsEvenlyOverEveryLevelAndRepeatsExactly)
    {
        const auto& c = GetParam();
        juce::Image first, second;
        VeskEditor::makeNoiseImage (first, c.width, c.height, c.seed, c.cells, c.octaves);
        VeskEditor::makeNoiseImage (second, c.width, c.height, c.seed, c.cells, c.octaves);

        ASSERT_EQ (first.getFormat(), juce::Image::SingleChannel);
        ASSERT_EQ (first.getBounds(), (juce::Rectangle<int> { 0, 0, c.width, c.height }));

        bool same = true;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                same = same && pixel (first, x, y) == pixel (second, x, y);
        EXPECT_TRUE (same) << "the same seed gives the same picture";

        const auto counts = histogram (first);
        // Each level may stray from width times height over 256 by half that plus one: 229.7 give
        // or take 115.8 at the room size, and 0.25 give or take 1.125 at 8 by 8, where no level
        // may hold two pixels.
        const auto perLevel = (float) (c.width * c.height) / 256.0f;
        // Both extremes must occur, so the levels reach the full range.
        EXPECT_GT (counts[0], 0);
        EXPECT_GT (counts[255], 0);

        for (size_t level = 0; level < 256; ++level)
            EXPECT_NEAR ((float) counts[level], perLevel, perLevel * 0.5f + 1.0f) << "level " << level;
    }

    INSTANTIATE_TEST_SUITE_P (
        DissolveMasks, NoiseImage,
        ::testing::Values (NoiseCase { "Room", 280, 210, roomSeed, 5, 3 },
                           NoiseCase { "Head", 48, 40, headSeed, 3, 2 },
                           NoiseCase { "Smallest", 8, 8, roomSeed, 5, 3 }),
        ByCaseName {});

    TEST (DissolveMasks, TheSeedChoosesThePattern)
    {
        juce::Image room, head;
        VeskEditor::makeNoiseImage (room, 48, 40, roomSeed, 3, 2);
        VeskEditor::makeNoiseImage (head, 48, 40, headSeed, 3, 2);

        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x)
                differing += pixel (room, x, y) != pixel (head, x, y) ? 1 : 0;

        // More than 960 of the 1920 pixels must differ when only the seed changes.
        EXPECT_GT (differing, 48 * 40 / 2);
    }

} // namespace
} // namespace vesk::test
