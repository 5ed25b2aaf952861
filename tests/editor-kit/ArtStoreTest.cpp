/*
 * Tests how an ArtStore turns a resource table into picture items and a manifest, and how a Skin
 * views a store. Pictures from _png entries are grouped by stem and density, and JSON from common
 * and art manifests is merged with art taking precedence. A Skin picks its kit items out of the
 * store by name and copies the manifest. It also multiplies the graphics context's scale by its
 * own art scale.
 */
#include "ArtFixtures.h"

#include "editor-kit/ArtStore.h"
#include "editor-kit/Skin.h"

#include <gtest/gtest.h>

namespace
{

using bk::test::FakeResources;
using bk::test::makePng;

TEST (ArtStore, ArtManifestsOverrideCommonOnesWhateverTheTableOrder)
{
    FakeResources resources;
    resources.add ("art_json", R"({"frames": {"lamp": 5}})");
    resources.add ("art2x_json", R"({"frames": {"scaled": 2}})");
    resources.add ("ART_json", R"({"frames": {"upper": 1}})");
    resources.add ("charset_json", R"({"frames": {"lamp": 9, "charset": 1}})");
    resources.add ("common_json", R"({"frames": {"lamp": 3, "toggle": 2}})");
    resources.add ("common_JSON", R"({"frames": {"upperType": 4}})");
    resources.add ("common_txt", R"({"frames": {"text": 1}})");

    const bk::ArtStore store (resources.source());
    const auto& manifest = store.manifest;

    // Art's 5 beats common's 3 even though common comes later in the table, and keys only common
    // sets, such as toggle, still come through.
    EXPECT_EQ (manifest.frameCount ("lamp", 0), 5);
    EXPECT_EQ (manifest.frameCount ("toggle", 0), 2);
    // art2x_json counts as an art manifest and common_JSON is read despite its upper-case
    // extension, while ART_json, charset_json and common_txt contribute nothing.
    EXPECT_EQ (manifest.frameCount ("scaled", 0), 2);
    EXPECT_EQ (manifest.frameCount ("upperType", 0), 4);
    EXPECT_EQ (manifest.frameCount ("upper", 0), 0);
    EXPECT_EQ (manifest.frameCount ("charset", 0), 0);
    EXPECT_EQ (manifest.frameCount ("text", 0), 0);
    // JSON entries never become picture items.
    EXPECT_TRUE (store.items.empty());
}

TEST (ArtStore, GroupsPicturesByStem)
{
    const auto small = makePng (2, 2, juce::Colours::red);
    const auto large = makePng (6, 6, juce::Colours::red);

    FakeResources resources;
    // dial2x and dial_2x both map to dial at scale 2; the later, larger one holds the slot.
    resources.add ("dial2x_png", small);
    resources.add ("dial_2x_png", large);
    resources.add ("dial1x_png", small);
    resources.add ("Dial3x_png", large);
    resources.add ("lonely2x_png", large);
    // Entries listed without data, with empty data, with another extension, or with an empty stem
    // never become items.
    resources.addNameOnly ("ghost_png");
    resources.add ("empty_png", juce::MemoryBlock());
    resources.add ("notes_txt", std::string ("hello"));
    resources.add ("_png", small);

    const bk::ArtStore store (resources.source());

    // Only dial, Dial and lonely remain. Stems are case-sensitive, so Dial3x is its own item and
    // dial's densest scale stays 2.
    EXPECT_EQ (store.items.size(), 3u);
    EXPECT_EQ (store.find ("ghost"), nullptr);
    EXPECT_EQ (store.find ("empty"), nullptr);
    EXPECT_EQ (store.find ("notes"), nullptr);
    EXPECT_EQ (store.find ("missing"), nullptr);

    auto* dial = store.find ("dial");
    ASSERT_NE (dial, nullptr);
    EXPECT_EQ (dial->maxScale, 2);
    EXPECT_EQ (dial->getImageAt (2).getWidth(), 6) << "the last resource for a scale holds it";
    EXPECT_NE (store.find ("Dial"), dial);

    // The only picture serves at every density.
    auto* lonely = store.find ("lonely");
    ASSERT_NE (lonely, nullptr);

    for (const auto pixelScale : { 0.5f, 1.0f, 2.0f, 3.0f, 8.0f })
        EXPECT_EQ (lonely->getImage (pixelScale).getWidth(), 6) << pixelScale;
}

TEST (ArtStore, UnusableSourcesGiveAnEmptyStore)
{
    FakeResources resources;
    resources.add ("panel1x_png", makePng (2, 2, juce::Colours::red));
    resources.add ("art_json", R"({"frames": {"lamp": 5}})");
    const auto usable = resources.source();

    // Each source lacks one requirement: a name array, a positive count, or a lookup function. Any
    // one of these gaps yields no items and no manifest documents.
    for (const auto& source : { bk::ArtSource { nullptr, usable.resourceCount, usable.getResource },
                                bk::ArtSource { usable.resourceNames, 0, usable.getResource },
                                bk::ArtSource { usable.resourceNames, -1, usable.getResource },
                                bk::ArtSource { usable.resourceNames, usable.resourceCount, nullptr } })
    {
        const bk::ArtStore store (source);
        EXPECT_TRUE (store.items.empty());
        EXPECT_TRUE (store.manifest.documents.isEmpty());
    }
}

TEST (Skin, LooksUpTheKitItemsAndCopiesTheManifest)
{
    FakeResources resources;
    resources.add ("panel1x_png", makePng (2, 2, juce::Colours::red));
    resources.add ("glyphs_2x_png", makePng (2, 2, juce::Colours::red));
    resources.add ("dial1x_png", makePng (2, 2, juce::Colours::red));
    resources.add ("common_json", R"({"frames": {"lamp": 3}})");

    bk::ArtStore store (resources.source());
    const bk::Skin skin (store);

    EXPECT_EQ (skin.panel, store.find ("panel"));
    EXPECT_EQ (skin.glyphs, store.find ("glyphs"));
    EXPECT_NE (skin.panel, nullptr);
    EXPECT_NE (skin.glyphs, nullptr);

    // Kit items with no matching resource stay null rather than failing the skin.
    for (auto* item : { skin.knob, skin.toggle, skin.button, skin.lamp, skin.bezel, skin.lettering, skin.selector })
        EXPECT_EQ (item, nullptr);

    EXPECT_EQ (skin.find ("dial"), store.find ("dial"));
    EXPECT_EQ (skin.store, &store);
    // The art scale starts at 1.
    EXPECT_EQ (skin.scale, 1.0f);
    EXPECT_EQ (skin.manifest.frameCount ("lamp", 0), 3);
}

TEST (Skin, DefaultSkinHasNoArt)
{
    // A default skin has no store, so finds return null and manifest queries return their
    // fallbacks.
    const bk::Skin skin;

    EXPECT_EQ (skin.store, nullptr);
    EXPECT_EQ (skin.find ("panel"), nullptr);
    EXPECT_EQ (skin.panel, nullptr);
    EXPECT_EQ (skin.glyphs, nullptr);
    EXPECT_EQ (skin.scale, 1.0f);
    EXPECT_EQ (skin.manifest.frameCount ("lamp", 7), 7);
}

TEST (Skin, PixelScaleCombinesTheDeviceScaleAndTheArtScale)
{
    juce::Image canvas (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (canvas);
    bk::Skin skin;
    skin.scale = 1.5f;

    // With no transform the pixel scale is the art scale alone; doubling the context's scale gives
    // 2 x 1.5 = 3.
    EXPECT_FLOAT_EQ (skin.pixelScale (g), 1.5f);

    g.addTransform (juce::AffineTransform::scale (2.0f));
    EXPECT_FLOAT_EQ (skin.pixelScale (g), 3.0f);
}

} // namespace
