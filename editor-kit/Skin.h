#pragma once

#include "editor-kit/ArtManifest.h"
#include "editor-kit/ArtStore.h"

namespace bk
{

// One editor's view of its art: the kit's well-known items looked up once, a
// copy of the manifest and the editor's art scale. A default-constructed skin
// has no store and no items; widgets given it draw their vector looks. The
// pointers are not owned: the editor's hold on the art cache keeps them valid.
struct Skin
{
    Skin() = default;
    explicit Skin (ArtStore& store);

    // The store's item of that stem; null without a store or such an item.
    ArtItem* find (const juce::String& name) const;

    // Image pixels per design pixel when drawing into g.
    float pixelScale (juce::Graphics& g) const;

    ArtItem* knob = nullptr;
    ArtItem* toggle = nullptr;
    ArtItem* button = nullptr;
    ArtItem* lamp = nullptr;
    ArtItem* bezel = nullptr;
    ArtItem* glyphs = nullptr;
    ArtItem* panel = nullptr;
    ArtItem* lettering = nullptr;
    ArtItem* selector = nullptr;
    ArtManifest manifest;
    ArtStore* store = nullptr;
    float scale = 1.0f; // art-bounds width over design width
};

} // namespace bk
