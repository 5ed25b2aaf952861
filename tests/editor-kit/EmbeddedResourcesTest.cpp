/*
 * Checks the resources embedded in the build: the size and order of the name table, that each name
 * parses into stem, scale and extension with every picture present at scales 1 to 3, that the
 * manifests are JSON objects, and what ArtStore and Skin read from them. An ArtSource over
 * BinaryData's list and lookup feeds each ArtStore, whose merged manifest supplies frame counts,
 * defaults and the layout rectangles that picture sizes are checked against.
 */
#include "editor-kit/ArtSource.h"
#include "editor-kit/ArtStore.h"
#include "editor-kit/ResourceName.h"
#include "editor-kit/Skin.h"

#include <BinaryData.h>
#include <PictureList.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace
{

bk::ArtSource shippedSource()
{
    // Wraps BinaryData's name list, its length and its lookup function so that ArtStore reads the
    // shipped files.
    return { BinaryData::namedResourceList, BinaryData::namedResourceListSize, &BinaryData::getNamedResource };
}

juce::var parsedResource (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);

    // A missing or empty resource yields a void var, which fails the isObject check below.
    if (data == nullptr || size <= 0)
        return {};

    return juce::JSON::parse (juce::String::fromUTF8 (data, size));
}

TEST (EmbeddedResources, TableHoldsTheScenePicturesAndManifestsInOrder)
{
    // 130 scene pictures and art_json sorted together, followed by five shared files.
    ASSERT_EQ (BinaryData::namedResourceListSize, 135);
    const auto* names = BinaryData::namedResourceList;

    // Scene pictures and art_json first, in byte order of their names.
    EXPECT_STREQ (names[0], "armsCymbalHit1x_png");
    EXPECT_STREQ (names[129], "wince3x_png");

    // A strictly increasing strcmp means byte order with no duplicate names.
    for (int i = 1; i < 130; ++i)
        EXPECT_LT (std::strcmp (names[i - 1], names[i]), 0) << names[i - 1] << " / " << names[i];

    EXPECT_STREQ (names[17], "armsTomUp3x_png");
    EXPECT_STREQ (names[18], "art_json");
    EXPECT_STREQ (names[19], "blink1x_png");

    const char* const tail[] = { "charset_json", "common_json", "logo1x_png", "logo2x_png", "logo3x_png" };

    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ (names[130 + i], tail[i]);
}

TEST (EmbeddedResources, EveryPictureStemHasAllThreeScales)
{
    std::map<juce::String, int> scaleMask;
    int manifests = 0;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        juce::String stem, extension;
        int scale = 0;
        // Every name must parse; json files count as manifests, and each picture stem gets one bit
        // per scale.
        ASSERT_TRUE (bk::parseResourceName (BinaryData::namedResourceList[i], stem, scale, extension))
            << BinaryData::namedResourceList[i];

        if (extension == "json")
            ++manifests;
        else
            scaleMask[stem] |= 1 << scale;
    }

    EXPECT_EQ (manifests, 3);
    // 44 stems at three scales make 132 pictures, and the 3 manifests bring the table to its 135
    // entries.
    EXPECT_EQ (scaleMask.size(), 44u);

    for (const auto& [stem, mask] : scaleMask)
        EXPECT_EQ (mask, 0b1110) << stem;
}

TEST (EmbeddedResources, ManifestsAreJsonObjectsWithoutByteOrderMark)
{
    for (const auto* name : { "art_json", "common_json", "charset_json" })
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        ASSERT_GT (size, 0) << name;
        // A first byte of '{' rules out a byte order mark before the object.
        EXPECT_EQ (data[0], '{') << name;
        EXPECT_TRUE (parsedResource (name).isObject()) << name;
    }
}

TEST (EmbeddedResources, SharedDefaultsAndSceneLayoutReadThroughTheStore)
{
    const bk::ArtStore store (shippedSource());
    const auto& manifest = store.manifest;

    ASSERT_EQ (manifest.documents.size(), 2);

    EXPECT_EQ (manifest.frameCount ("toggle", 0), 2);
    EXPECT_EQ (manifest.frameCount ("button", 0), 2);
    EXPECT_EQ (manifest.frameCount ("lamp", 0), 3);
    EXPECT_EQ (manifest.frameCount ("selector", 0), 3);
    EXPECT_EQ (manifest.glyphOrder ({}), "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // 0.017453292 is pi / 180, so the default sweep runs from -150 to 150 degrees, in radians.
    EXPECT_EQ (manifest.knobAngles ({ 0.0f, 0.0f }), std::make_pair (-150.0f * 0.017453292f, 150.0f * 0.017453292f));
    EXPECT_EQ (manifest.designSize ({ 0, 0 }), std::make_pair (560, 420));

    const auto layout = manifest.getPath ("layout");
    ASSERT_NE (layout.getDynamicObject(), nullptr);
    const auto& members = layout.getDynamicObject()->getProperties();
    EXPECT_EQ (members.size(), 59);
    EXPECT_EQ (members.getName (0).toString(), "content");
    EXPECT_EQ (members.getName (58).toString(), "logo");

    // Every key under layout, 59 of them, must read as a rectangle.
    for (const auto& member : members)
        EXPECT_TRUE (manifest.hasLayoutRect (member.name.toString())) << member.name.toString();

    EXPECT_EQ (manifest.layoutRect ("dialHit", {}), juce::Rectangle<float> (7.077f, 323.044f, 57.392f, 57.392f));
    EXPECT_EQ (manifest.layoutRect ("floorY", {}).getY(), 267.624f);
    EXPECT_EQ (manifest.layoutRect ("blinkOK35", {}).getX(), 1.0f);
    EXPECT_EQ (manifest.layoutRect ("micSink100", {}).getX(), 10.055f);
    EXPECT_EQ (manifest.layoutRect ("dialAngle", {}).getX(), -21.98f);
}

TEST (EmbeddedResources, PicturesMatchTheirLayoutRectanglesAtEveryScale)
{
    // Picture stem -> the layout rectangle it is drawn into, as listed.
    std::map<juce::String, juce::String> drawnInto;

    for (const auto& picture : vesk::resources::listedPictures)
        drawnInto[picture.stem] = picture.drawnInto;

    bk::ArtStore store (shippedSource());
    // Equal counts mean the store holds no picture that the list leaves out.
    ASSERT_EQ (store.items.size(), drawnInto.size());

    for (const auto& [stem, key] : drawnInto)
    {
        auto* item = store.find (stem);
        ASSERT_NE (item, nullptr) << stem;
        // Layout rectangles are in design pixels, rounded to whole pixels here; the picture at
        // scale n must be n times as wide and as high.
        const auto rect = store.manifest.layoutRect (key, {}).toNearestInt();

        for (int scale = 1; scale <= 3; ++scale)
        {
            const auto& image = item->getImageAt (scale);
            ASSERT_TRUE (image.isValid()) << stem << " at " << scale;
            EXPECT_EQ (image.getWidth(), rect.getWidth() * scale) << stem << " at " << scale;
            EXPECT_EQ (image.getHeight(), rect.getHeight() * scale) << stem << " at " << scale;
        }
    }
}

TEST (EmbeddedResources, KitSkinFindsOnlyThePanel)
{
    bk::ArtStore store (shippedSource());
    const bk::Skin skin (store);

    EXPECT_NE (skin.panel, nullptr);

    // The shipped art holds a panel but none of the widget strips.
    for (auto* item : { skin.knob, skin.toggle, skin.button, skin.lamp, skin.bezel,
                        skin.glyphs, skin.lettering, skin.selector })
        EXPECT_EQ (item, nullptr);
}

} // namespace
