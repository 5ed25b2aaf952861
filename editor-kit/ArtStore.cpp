/*
 * Indexes an embedded resource table in three passes. The first two append every "common" JSON
 * manifest and then every "art" one to the manifest. The third files each PNG under its parsed
 * stem, with one item collecting the bytes of every scale mark of that stem. A lookup that reports
 * zero bytes counts as absent, and find hides items that never received data.
 */
#include "editor-kit/ArtStore.h"

#include "editor-kit/ResourceName.h"

namespace bk
{

namespace
{
    // Zeroing size first means a lookup that never writes it reads as absent, and any zero-sized
    // result comes back as null.
    const char* lookUp (const ArtSource& source, const char* name, int& size)
    {
        size = 0;
        const auto* data = source.getResource (name, size);
        return size > 0 ? data : nullptr;
    }

    // Scans the whole table on each call, so documents with the wanted stem are appended in table
    // order.
    void loadManifests (const ArtSource& source, const juce::String& wantedStem, ArtManifest& manifest)
    {
        for (int i = 0; i < source.resourceCount; ++i)
        {
            juce::String stem, extension;
            int scale = 1;
            const auto name = juce::String::fromUTF8 (source.resourceNames[i]);

            // A manifest's scale mark means nothing; only stem and type count.
            if (! parseResourceName (name, stem, scale, extension)
                || extension != "json" || stem != wantedStem)
                continue;

            int size = 0;

            if (const auto* data = lookUp (source, source.resourceNames[i], size))
                manifest.addDocument (data, size);
        }
    }
}

ArtStore::ArtStore (const ArtSource& source)
{
    // A source missing its names, count or lookup leaves the store with no items and no documents,
    // so find returns null for every name.
    if (source.resourceNames == nullptr || source.resourceCount <= 0 || source.getResource == nullptr)
        return;

    // Every "common" document goes before every "art" one whatever the table
    // order, so the product's own manifest wins each lookup.
    loadManifests (source, "common", manifest);
    loadManifests (source, "art", manifest);

    for (int i = 0; i < source.resourceCount; ++i)
    {
        juce::String stem, extension;
        int scale = 1;

        if (! parseResourceName (juce::String::fromUTF8 (source.resourceNames[i]), stem, scale, extension)
            || extension != "png")
            continue;

        int size = 0;
        const auto* data = lookUp (source, source.resourceNames[i], size);

        if (data == nullptr)
            continue;

        // operator[] makes an empty slot the first time a stem is seen, so later files with the
        // same stem and another scale mark fill that same item.
        auto& item = items[stem.toStdString()];

        if (item == nullptr)
            item = std::make_unique<ArtItem>();

        item->setData (scale, data, size);
    }
}

ArtItem* ArtStore::find (const juce::String& name) const
{
    const auto found = items.find (name.toStdString());

    if (found == items.end() || found->second->maxScale == 0)
        return nullptr;

    return found->second.get();
}

} // namespace bk
