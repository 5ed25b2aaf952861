// Faded pictures: a layer that grows or shrinks upright (the ripples, the
// drops) or shows at part strength, sampled here the renderer's own way
// only where its picture holds anything, then blitted at its strength.
//
// The ripples are a wide ring, mostly empty: the plain draw walks its
// transformed fill over every pixel of the clip, and a clip of upright
// boxes around the ring's parts still leaves the fill's edge table and its
// per-pixel blend for every box. Here each box's lines are sampled once
// into a scratch with the column and row of every sample worked out once
// per paint (an upright placement samples the same columns on every line),
// neighbourhoods of four transparent pixels skipped, and the scratch is
// blitted a strip at a time through the same boxes.
// The blit blends at the layer's strength with the weights the plain draw's
// fill uses (the first pixel of each run of the clip one 256th stronger),
// so over the same boxes it puts down the same pixels.
#include "scene/ScratchStrips.h"
#include "scene/VeskEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// For pixels first .. first + count along an axis, placed at scale and
// offset (picture to physical pixels), the renderer's sample positions in
// 256ths of a picture pixel: the pixel's centre taken back into the picture,
// half a pixel back for the filter's reach.
// The lower of the two picture pixels it mixes goes to low (-1 where the
// sample reaches the picture's outermost pixels, transparent in every
// picture drawn here), the upper one's weight 0..255 to weight.
void findTaps (std::vector<int>& low, std::vector<juce::uint32>& weight, int first, int count, float scale,
               float offset, int pictureSize)
{
    low.resize ((size_t) count);
    weight.resize ((size_t) count);
    const auto inverseScale = 1.0f / scale, inverseOffset = -offset / scale;

    for (int i = 0; i < count; ++i)
    {
        const auto hiRes = (int) ((inverseScale * ((float) (first + i) + 0.5f) + inverseOffset) * 256.0f) - 128;
        const auto lower = hiRes >> 8;
        low[(size_t) i] = juce::isPositiveAndBelow (lower, pictureSize - 1) ? lower : -1;
        weight[(size_t) i] = (juce::uint32) (hiRes & 255);
    }
}

// The renderer's four-pixel filter of an ARGB picture for count pixels of
// one line: rows upper and upper + 1 (a line stride apart) mixed with
// weight fy, columns from the taps; neighbourhoods of four transparent
// pixels give transparent pixels without the arithmetic. The renderer
// rounds once, (sum of weight * pixel over the four + 32768) >> 16, with
// weights (256 - fx) * (256 - fy) and so on. Mixed down first, a channel
// stays exact in 16 bits (at most 255 * 256); split into its high and low
// bytes, each half's mix across fits 16 bits too:
//   left * (256 - fx) + right * fx = 256 * high + low, and
//   (256 * high + low + 32768) >> 16 == (high + 128 + (low >> 8)) >> 8,
// which stays below 65536 because the result is at most 255. So a pixel's
// four channels go through four-lane 16-bit arithmetic.
void sampleUpright (juce::uint8* out, const juce::uint8* upper, int lineStride, const int* low,
                    const juce::uint32* weight, int count, juce::uint32 fy) noexcept
{
    using Pair = juce::uint16 __attribute__ ((vector_size (16)));
    using Quad = juce::uint16 __attribute__ ((vector_size (8)));
    using PairBytes = juce::uint8 __attribute__ ((vector_size (8)));
    using QuadBytes = juce::uint8 __attribute__ ((vector_size (4)));

    const Pair down = (juce::uint16) fy - Pair {}, keepUp = (juce::uint16) (256 - fy) - Pair {};

    for (int i = 0; i < count; ++i, out += 4)
    {
        if (low[i] < 0)
        {
            std::memset (out, 0, 4);
            continue;
        }

        const auto* top = upper + low[i] * 4;
        juce::uint64 topPixels, bottomPixels;
        std::memcpy (&topPixels, top, sizeof (topPixels));
        std::memcpy (&bottomPixels, top + lineStride, sizeof (bottomPixels));

        if ((topPixels | bottomPixels) == 0)
        {
            std::memset (out, 0, 4);
            continue;
        }

        PairBytes topBytes, bottomBytes;
        std::memcpy (&topBytes, &topPixels, sizeof (topBytes));
        std::memcpy (&bottomBytes, &bottomPixels, sizeof (bottomBytes));

        const auto mixed = __builtin_convertvector(topBytes, Pair) * keepUp
                           + __builtin_convertvector(bottomBytes, Pair) * down;
        const Quad left = { mixed[0], mixed[1], mixed[2], mixed[3] }, right = { mixed[4], mixed[5], mixed[6], mixed[7] };
        const Quad across = (juce::uint16) weight[i] - Quad {}, keep = (juce::uint16) (256 - weight[i]) - Quad {};

        const Quad high = (left >> 8) * keep + (right >> 8) * across;
        const Quad lowBytes = (left & 255) * keep + (right & 255) * across;
        const QuadBytes result = __builtin_convertvector((high + 128 + (lowBytes >> 8)) >> 8, QuadBytes);
        std::memcpy (out, &result, 4);
    }
}
} // namespace

bool VeskEditor::drawFaded (juce::Graphics& g, const juce::String& name, const juce::Image& picture,
                            juce::Rectangle<float> area, juce::AffineTransform toComponent)
{
    if (! useScaledPictures || picture.getFormat() != juce::Image::ARGB)
        return false;

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto placement = pictureToPhysical (picture, area, toComponent, physicalScale);

    // Upright only, and not so close to the picture's own size that the
    // renderer would blit it whole, rounding its move.
    if (placement.mat01 != 0.0f || placement.mat10 != 0.0f || ! (placement.mat00 > 0.0f)
        || ! (placement.mat11 > 0.0f)
        || (std::abs (placement.mat00 - 1.0f) < 0.002f && std::abs (placement.mat11 - 1.0f) < 0.002f))
        return false;

    // Samples that read the outermost pixels are where the renderer clamps
    // or filters one way only, and the outline it clips to cuts pixels in
    // part: with those pixels all transparent, every sample there and
    // beyond is transparent too, which leaves what is under it as it was.
    const auto* content = contentOf (name, picture, placement);

    if (content == nullptr || ! content->clearRim)
        return false;

    juce::Graphics::ScopedSaveState saved (g);

    // In physical pixels, where the samples are taken.
    if (physicalScale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (1.0f / physicalScale));

    const auto clip = g.getClipBounds();
    juce::RectangleList<int> boxes;

    for (const auto& part : content->parts)
        boxes.add (part.transformedBy (placement).getSmallestIntegerContainer().getIntersection (clip));

    if (boxes.isEmpty())
        return true;

    const auto bounds = boxes.getBounds();
    g.reduceClipRegion (boxes);

    findTaps (fadedColumns.low, fadedColumns.weight, bounds.getX(), bounds.getWidth(), placement.mat00, placement.mat02, picture.getWidth());
    findTaps (fadedRows.low, fadedRows.weight, bounds.getY(), bounds.getHeight(), placement.mat11, placement.mat12, picture.getHeight());

    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
    const auto lineBytes = (size_t) bounds.getWidth() * 4;

    vesk::scene::blitInStrips (g, fadedScratch, juce::Image::ARGB, { bounds.getX(), bounds.getRight() },
                               { bounds.getY(), bounds.getBottom() }, [&] (juce::uint8* out, int y) {
                                   std::memset (out, 0, lineBytes);
                                   const auto row = fadedRows.low[(size_t) (y - bounds.getY())];

                                   if (row < 0)
                                       return;

                                   for (const auto& box : boxes)
                                   {
                                       if (y < box.getY() || y >= box.getBottom())
                                           continue;

                                       const auto column = (size_t) (box.getX() - bounds.getX());
                                       sampleUpright (out + column * 4, source.getLinePointer (row), source.lineStride,
                                                      fadedColumns.low.data() + column,
                                                      fadedColumns.weight.data() + column, box.getWidth(),
                                                      fadedRows.weight[(size_t) (y - bounds.getY())]);
                                   }
                               });

    return true;
}
