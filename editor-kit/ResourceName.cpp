#include "editor-kit/ResourceName.h"

namespace bk
{

namespace
{
    bool isScaleDigit (juce::juce_wchar c)
    {
        return c >= '1' && c <= '3';
    }
}

bool parseResourceName (const juce::String& name, juce::String& stem, int& scale, juce::String& extension)
{
    const auto underscore = name.lastIndexOfChar ('_');

    if (underscore <= 0)
        return false;

    extension = name.substring (underscore + 1).toLowerCase();
    auto base = name.substring (0, underscore);
    scale = 1;

    const auto length = base.length();

    // Only the one digit before a lower-case x is a scale mark, so stems may
    // themselves end in digits ("head01x" is "head0" at 1x).
    if (length >= 3 && base[length - 3] == '_' && isScaleDigit (base[length - 2]) && base[length - 1] == 'x')
    {
        scale = (int) (base[length - 2] - '0');
        base = base.substring (0, length - 3);
    }
    else if (length > 2 && isScaleDigit (base[length - 2]) && base[length - 1] == 'x')
    {
        scale = (int) (base[length - 2] - '0');
        base = base.substring (0, length - 2);
    }

    stem = base;
    return stem.isNotEmpty();
}

} // namespace bk
