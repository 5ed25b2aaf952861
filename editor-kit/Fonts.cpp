/*
 * Makes fonts by pixel height; the bold one requests the "Bold" typeface style.
 */
#include "editor-kit/Fonts.h"

namespace bk
{

juce::Font plainFont (float height)
{
    return juce::Font (height);
}

juce::Font boldFont (float height)
{
    return juce::Font (height).withTypefaceStyle ("Bold");
}

} // namespace bk
