#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <utility>

namespace bk
{

// The parsed JSON manifests of one resource list: layout rectangles in design
// pixels, film-strip frame counts, the glyph order, the knob sweep and the
// design size. Lookups take dotted paths ("knob.startDegrees") and the last
// document that has a value wins, so a product's manifest overrides the kit's
// shared defaults key by key. Copies share the parsed documents.
class ArtManifest
{
public:
    // Appends the document when the bytes parse as a JSON object.
    void addDocument (const char* data, int size);

    // The value at the path in the last document that has a non-void one
    // there; void when none has.
    juce::var getPath (const juce::String& dottedPath) const;

    // "layout.<name>" as (x, y, width, height); fallback unless it is an
    // array of at least four numbers.
    juce::Rectangle<float> layoutRect (const juce::String& name, const juce::Rectangle<float>& fallback) const;
    bool hasLayoutRect (const juce::String& name) const;

    // "frames.<name>", at least 1; fallback, as given, when absent.
    int frameCount (const juce::String& name, int fallback) const;

    // "glyphs.order"; fallback when absent.
    juce::String glyphOrder (const juce::String& fallback) const;

    // The knob's sweep in radians, end never below start; fallback unless
    // both "knob.startDegrees" and "knob.endDegrees" are given.
    std::pair<float, float> knobAngles (std::pair<float, float> fallback) const;

    // "design.width" and "design.height"; fallback unless both are given.
    std::pair<int, int> designSize (std::pair<int, int> fallback) const;

    juce::Array<juce::var> documents; // "common" documents first, then "art"
};

} // namespace bk
