#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bk
{

// The kit's fonts: the framework's default typeface at a height in pixels
// (the full height, not the point height), plain or in its bold style.
juce::Font plainFont (float height);
juce::Font boldFont (float height);

} // namespace bk
