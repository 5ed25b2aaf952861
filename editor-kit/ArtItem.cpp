#include "editor-kit/ArtItem.h"

#include <cmath>

namespace bk
{

namespace
{
    const juce::Image& emptyImage()
    {
        static const juce::Image empty;
        return empty;
    }

    // The density for a pixel scale. The tolerance keeps 1.0005 at 1x. The
    // range is limited while still a float: a NaN, infinite or huge scale
    // must never reach the integer conversion.
    int densityFor (float pixelScale)
    {
        const auto wanted = std::ceil (pixelScale - 0.001f);

        if (! (wanted >= 1.0f))
            return 1;

        if (wanted >= 3.0f)
            return 3;

        return (int) wanted;
    }

    juce::Image& decoded (ArtItem::Slot& slot)
    {
        // A failed decode stays invalid and is tried again on the next request.
        if (! slot.image.isValid() && slot.data != nullptr)
            slot.image = juce::ImageFileFormat::loadFrom (slot.data, (size_t) slot.size);

        return slot.image;
    }
}

void ArtItem::setData (int scale, const void* data, int size)
{
    if (scale < 1 || scale > 3 || data == nullptr || size <= 0)
        return;

    auto& slot = slots[(size_t) (scale - 1)];
    slot.data = data;
    slot.size = size;
    slot.image = {};

    maxScale = juce::jmax (maxScale, scale);
}

const juce::Image& ArtItem::getImage (float pixelScale)
{
    if (maxScale == 0)
        return emptyImage();

    const auto wanted = densityFor (pixelScale);

    // A denser picture scaled down looks better than a coarser one scaled up.
    for (int scale = wanted; scale <= 3; ++scale)
        if (slots[(size_t) (scale - 1)].data != nullptr)
            return decoded (slots[(size_t) (scale - 1)]);

    for (int scale = wanted - 1; scale >= 1; --scale)
        if (slots[(size_t) (scale - 1)].data != nullptr)
            return decoded (slots[(size_t) (scale - 1)]);

    return emptyImage();
}

juce::Image& ArtItem::getImageAt (int scale)
{
    return decoded (slots[(size_t) (scale - 1)]);
}

juce::Point<int> ArtItem::getDesignSize()
{
    if (maxScale == 0)
        return {};

    const auto& image = getImageAt (maxScale);

    if (! image.isValid())
        return {};

    return { image.getWidth() / maxScale, image.getHeight() / maxScale };
}

} // namespace bk
