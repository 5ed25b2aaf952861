#pragma once

#include "editor-kit/Skin.h"

namespace bk
{

// Draws one line of text from the skin's glyph strip (one cell per character
// of the manifest's glyph order, each drawn at the area's full height), or
// in the kit's plain font and fallbackColour when there is no usable strip.
// Returns the width the text takes: characters times the cell advance with
// the strip, the area's width with the font.
float drawGlyphText (juce::Graphics& g, const Skin& skin, const juce::String& text,
                     const juce::Rectangle<float>& area, juce::Justification justification,
                     float pixelScale, juce::Colour fallbackColour);

} // namespace bk
