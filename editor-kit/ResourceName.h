#pragma once

#include <juce_core/juce_core.h>

namespace bk
{

// Splits a resource name such as "dial2x_png" or "dial_2x_png" into its stem
// ("dial"), its scale (2, or 1 without a scale mark) and its lower-cased file
// type ("png"). The outputs are written only when the name has an underscore
// after its first character; the result is true when the stem is not empty.
bool parseResourceName (const juce::String& name, juce::String& stem, int& scale, juce::String& extension);

} // namespace bk
