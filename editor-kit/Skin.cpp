/*
 * Resolves the art items the widgets use from an art store once, at construction, and keeps the
 * store so other names can be looked up later. pixelScale multiplies the context's physical pixel
 * scale by the skin's own scale.
 */
#include "editor-kit/Skin.h"

namespace bk
{

Skin::Skin (ArtStore& artStore)
    : knob (artStore.find ("knob"))
    , toggle (artStore.find ("toggle"))
    , button (artStore.find ("button"))
    , lamp (artStore.find ("lamp"))
    , bezel (artStore.find ("bezel"))
    , glyphs (artStore.find ("glyphs"))
    , panel (artStore.find ("panel"))
    , lettering (artStore.find ("lettering"))
    , selector (artStore.find ("selector"))
    , manifest (artStore.manifest)
    , store (&artStore)
{
}

ArtItem* Skin::find (const juce::String& name) const
{
    // With no store, every name yields null.
    return store != nullptr ? store->find (name) : nullptr;
}

float Skin::pixelScale (juce::Graphics& g) const
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() * scale;
}

} // namespace bk
