/*
 * Three ways to draw the item's picture. Each one checks that the area has room, takes the best
 * density through getImage and returns false when it drew nothing.
 */
#include "editor-kit/ArtItem.h"

namespace bk
{

bool ArtItem::draw (juce::Graphics& g, const juce::Rectangle<float>& area, float pixelScale,
                    juce::RectanglePlacement placement)
{
    // Checked before taking the image so an invisible draw decodes nothing.
    if (! hasArea (area))
        return false;

    const auto& image = getImage (pixelScale);

    if (! image.isValid())
        return false;

    // The false draws the image's own alpha rather than filling its shape with the current colour.
    g.drawImage (image, area, placement, false);
    return true;
}

bool ArtItem::drawFrame (juce::Graphics& g, const juce::Rectangle<float>& area, float pixelScale,
                         int frameIndex, int frameCount)
{
    if (! hasArea (area) || frameCount < 1)
        return false;

    const auto& image = getImage (pixelScale);

    if (! image.isValid())
        return false;

    // Integer division ignores leftover columns: a 301-pixel strip of 3 cells gives 100-pixel
    // cells.
    const auto cellWidth = image.getWidth() / frameCount;

    if (cellWidth < 1)
        return false;

    // An index out of range clamps to the nearest cell, so asking for cell 5 of 3 draws cell 2.
    const auto index = juce::jlimit (0, frameCount - 1, frameIndex);
    // The clipped image shares the strip's pixels instead of copying them.
    const auto cell = image.getClippedImage ({ index * cellWidth, 0, cellWidth, image.getHeight() });

    g.drawImage (cell, area, juce::RectanglePlacement::stretchToFit, false);
    return true;
}

bool ArtItem::drawRotated (juce::Graphics& g, const juce::Rectangle<float>& area, float pixelScale,
                           float angleRadians)
{
    if (! hasArea (area))
        return false;

    const auto& image = getImage (pixelScale);

    if (! image.isValid() || image.getWidth() < 1)
        return false;

    const auto width = (float) image.getWidth();
    const auto height = (float) image.getHeight();
    // Drawing a 64-pixel picture into a 32-wide area gives a scale of 0.5. The picture is centred
    // on the origin, halved, turned, then moved to the area's centre.
    const auto scale = area.getWidth() / width;

    // Callers pass a square: only the width sizes the picture, which keeps
    // its aspect ratio and turns about the area's centre.
    const auto transform = juce::AffineTransform::translation (-width / 2.0f, -height / 2.0f)
                               .scaled (scale, scale)
                               .rotated (angleRadians)
                               .translated (area.getX() + area.getWidth() / 2.0f,
                                            area.getY() + area.getHeight() / 2.0f);

    // Restores the graphics context's resampling quality when the draw returns.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, transform, false);
    return true;
}

} // namespace bk
