#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace bk
{

// Whether an area has room to draw in: a width and a height above 0 (neither
// is NaN).
inline bool hasArea (const juce::Rectangle<float>& area) noexcept
{
    return area.getWidth() > 0.0f && area.getHeight() > 0.0f;
}

// One named picture held at up to three pixel densities (1x, 2x, 3x). The
// resource bytes are borrowed from the binary; each density is decoded the
// first time it is drawn and kept for the item's life. Items belong to their
// art store and are used on the message thread only.
class ArtItem
{
public:
    // The picture at one density.
    struct Slot
    {
        const void* data = nullptr; // not owned; null: no picture at this density
        int size = 0;
        juce::Image image; // invalid until first decoded
    };

    ArtItem() = default;

    // Sets the bytes of one density; ignored for a scale outside 1..3, null
    // data or an empty size. A later call for the same scale replaces the data.
    void setData (int scale, const void* data, int size);

    // The best picture for pixelScale image pixels per design pixel: the
    // density ceil(pixelScale - 0.001) in 1..3, else the next denser one,
    // else the next coarser one. Invalid when that picture does not decode.
    const juce::Image& getImage (float pixelScale);

    // The picture of exactly that density (1 to 3), decoded on first use.
    juce::Image& getImageAt (int scale);

    // Size in design pixels, from the densest picture; (0, 0) without one.
    juce::Point<int> getDesignSize();

    // The drawing operations return false when they drew nothing, so the
    // caller can fall back to its own drawing.
    bool draw (juce::Graphics& g, const juce::Rectangle<float>& area, float pixelScale,
               juce::RectanglePlacement placement);

    // One cell of a horizontal film strip of frameCount cells, stretched to area.
    bool drawFrame (juce::Graphics& g, const juce::Rectangle<float>& area, float pixelScale,
                    int frameIndex, int frameCount);

    // The picture rotated about the centre of area, sized to the area's width.
    bool drawRotated (juce::Graphics& g, const juce::Rectangle<float>& area, float pixelScale,
                      float angleRadians);

    std::array<Slot, 3> slots; // scale 1, 2 and 3
    int maxScale = 0;          // highest scale with data; 0 while none has

private:
    JUCE_DECLARE_NON_COPYABLE (ArtItem)
};

} // namespace bk
