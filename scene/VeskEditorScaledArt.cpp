// Scaled pictures: the art resampled once to the physical pixels it lands on,
// on the "Vesk art" thread, then blitted on every paint.
//
// A plain draw resamples the picture through its transform onto the screen
// on every paint. The scaled picture is that same resampling done into a
// transparent image whose top left sits on a whole physical pixel of the
// component: every screen pixel samples the picture at the same place as
// the plain draw, and over a transparent image the blend stores the sample
// itself, so the blit (with the layer's opacity and under the same clip)
// puts down what the plain draw would, to within a level of rounding.
// Whatever moves between paints (a swaying stand, the pushed figure, the
// squashed castle, the ripples and the drops) still takes the plain draw:
// each of its placements shows once. Their resting placements are scaled,
// and the dial at each angle it rests at (a few are kept).
#include "scene/VeskEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Placements kept per picture: enough for a layer that rests in a few
// poses (the dial at a couple of angles, the leg up and down).
constexpr size_t placementsPerPicture = 4;

// One pixel of a picture as the four bytes of an ARGB pixel; an RGB
// picture's pixels are opaque.
juce::uint32 pixelAt (const juce::uint8* p, bool opaque) noexcept
{
    if (opaque)
        return 0xff000000u | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[1] << 8) | p[0];

    juce::uint32 argb;
    std::memcpy (&argb, p, sizeof (argb));
    return argb;
}

// (upper * (256 - weight) + lower * weight + 128) / 256 in each byte, two
// bytes at a time: each 16-bit lane holds at most 255 * 256 + 128.
juce::uint32 mixRows (juce::uint32 upper, juce::uint32 lower, juce::uint32 weight) noexcept
{
    const auto keep = 256 - weight;
    const auto evenBytes = (((upper & 0x00ff00ffu) * keep + (lower & 0x00ff00ffu) * weight + 0x00800080u) >> 8) & 0x00ff00ffu;
    const auto oddBytes = (((upper >> 8) & 0x00ff00ffu) * keep + ((lower >> 8) & 0x00ff00ffu) * weight + 0x00800080u) & 0xff00ff00u;
    return evenBytes | oddBytes;
}
}

bool VeskEditor::drawScaled (juce::Graphics& g, const juce::String& name, const juce::Image& picture,
                             juce::Rectangle<float> area, juce::AffineTransform toComponent)
{
    if (! useScaledPictures)
        return false;

    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto toPhysical = juce::AffineTransform::scale (physicalScale);
    const auto geometry = designToComponent().followedBy (toPhysical);

    if (geometry != scaledGeometry)
    {
        dropScaledPictures();
        scaledGeometry = geometry;
    }

    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (picture.getBounds().toFloat(), area)
                               .followedBy (toComponent)
                               .followedBy (toPhysical);

    auto& placements = scaledPictures[name];
    auto found = std::find_if (placements.begin(), placements.end(),
                               [&] (const ScaledPicture& p) { return p.toPhysical == placement; });

    if (found == placements.end())
    {
        if (placements.size() >= placementsPerPicture)
        {
            // The longest unused placement makes room; a scaling on its way
            // for it finds no place and is dropped.
            placements.erase (std::min_element (placements.begin(), placements.end(),
                                                [] (const ScaledPicture& a, const ScaledPicture& b) { return a.lastUse < b.lastUse; }));
        }

        ScaledPicture fresh;
        fresh.toPhysical = placement;
        placements.push_back (fresh);
        found = placements.end() - 1;
    }

    found->lastUse = paintCount;

    if (found->image.isValid())
    {
        juce::Graphics::ScopedSaveState saved (g);

        // Back to physical pixels, where the picture was scaled.
        if (physicalScale != 1.0f)
            g.addTransform (juce::AffineTransform::scale (1.0f / physicalScale));

        g.drawImageAt (found->image, found->origin.x, found->origin.y);
        return true;
    }

    if (! found->requested)
        requestScaled (name, picture, *found);

    return false;
}

void VeskEditor::requestScaled (const juce::String& name, const juce::Image& picture, ScaledPicture& entry)
{
    entry.requested = true;
    ++scaledPending;

    const juce::Component::SafePointer<VeskEditor> editor (this);
    const auto epoch = scaledEpoch;
    const auto requestedIn = epoch->load();
    const auto placement = entry.toPhysical;

    artPool.addJob ([editor, epoch, requestedIn, name, picture, placement] {
        // A resize since the request makes the work useless.
        if (epoch->load() != requestedIn)
            return;

        const auto exact = picture.getBounds().toFloat().transformedBy (placement);
        const auto bounds = exact.getSmallestIntegerContainer();

        // An opaque picture that lands square on whole pixels covers every
        // pixel of its bounds: it stays opaque, and blits as a copy. Any
        // other keeps the anti-aliased rim of edges that fall between
        // pixels, one pixel more each way.
        const auto opaque = ! picture.hasAlphaChannel() && placement.mat01 == 0.0f && placement.mat10 == 0.0f && exact.toNearestInt().toFloat() == exact;
        const auto covered = opaque ? bounds : bounds.expanded (1);

        juce::Image scaled (opaque ? juce::Image::RGB : juce::Image::ARGB, covered.getWidth(), covered.getHeight(),
                            true);
        {
            juce::Graphics g (scaled);
            g.drawImageTransformed (picture, placement.translated ((float) -covered.getX(), (float) -covered.getY()),
                                    false);
        }

        juce::MessageManager::callAsync ([editor, requestedIn, name, placement, scaled, origin = covered.getPosition()] {
            auto* owner = editor.getComponent();

            if (owner == nullptr || owner->scaledEpoch->load() != requestedIn)
                return;

            --owner->scaledPending;

            auto& placements = owner->scaledPictures[name];

            for (auto& p : placements)
            {
                if (p.toPhysical == placement)
                {
                    p.image = scaled;
                    p.origin = origin;
                }
            }
        });
    });
}

bool VeskEditor::drawSlid (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area,
                           juce::AffineTransform toComponent)
{
    // Only where component pixels are physical pixels, and for a picture at
    // its own density (whole pixels across) moved or stretched up and down:
    // the pushed figure and the squashed castle.
    if (! useScaledPictures || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
        return false;

    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (picture.getBounds().toFloat(), area)
                               .followedBy (toComponent);

    if (placement.mat01 != 0.0f || placement.mat10 != 0.0f || std::abs (placement.mat00 - 1.0f) > 1.0e-4f || std::abs (placement.mat02 - std::round (placement.mat02)) > 1.0e-3f || ! (placement.mat11 > 0.5f))
        return false;

    // Within an eighth of a pixel of a whole-pixel move the renderer blits
    // the picture itself, rounding the move.
    if (std::abs (placement.mat11 - 1.0f) < 0.002f && (((int) (placement.mat02 * 256.0f) | (int) (placement.mat12 * 256.0f)) & 224) == 0)
        return false;

    const auto left = (int) std::round (placement.mat02);
    const auto clip = g.getClipBounds();
    const auto top = placement.mat12, bottom = placement.mat12 + placement.mat11 * (float) picture.getHeight();
    const auto columns = juce::Range<int> (left, left + picture.getWidth())
                             .getIntersectionWith ({ clip.getX(), clip.getRight() });
    const auto rows = juce::Range<int> ((int) std::floor (top), (int) std::ceil (bottom))
                          .getIntersectionWith ({ clip.getY(), clip.getBottom() });

    if (columns.isEmpty() || rows.isEmpty())
        return true;

    if (slideScratch.getWidth() < columns.getLength() || slideScratch.getHeight() < rows.getLength())
        slideScratch = juce::Image (juce::Image::ARGB, juce::jmax (columns.getLength(), slideScratch.getWidth()),
                                    juce::jmax (rows.getLength(), slideScratch.getHeight()), false);

    {
        // Each row is the renderer's own filtered sample of the picture:
        // for a pixel at y it reads the picture at the inverse of y + 0.5,
        // in 1/256 pixel steps, and mixes the two rows around it. Across,
        // the picture lands on whole pixels, so no mixing is needed.
        const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData scratch (slideScratch, juce::Image::BitmapData::writeOnly);
        const auto inverse = placement.inverted();
        const auto lastRow = picture.getHeight() - 1;
        const auto opaque = source.pixelFormat == juce::Image::RGB;
        const auto firstColumn = columns.getStart() - left;

        for (int y = rows.getStart(); y < rows.getEnd(); ++y)
        {
            const auto hiRes = (int) ((inverse.mat11 * ((float) y + 0.5f) + inverse.mat12) * 256.0f) - 128;
            const auto low = hiRes >> 8;
            const auto weight = (juce::uint32) (hiRes & 255);
            const auto* upper = source.getLinePointer (juce::jlimit (0, lastRow, low)) + firstColumn * source.pixelStride;
            const auto* lower = source.getLinePointer (juce::jlimit (0, lastRow, low + 1)) + firstColumn * source.pixelStride;
            auto* out = reinterpret_cast<juce::uint32*> (scratch.getLinePointer (y - rows.getStart()));

            for (int x = 0; x < columns.getLength(); ++x)
            {
                *out++ = mixRows (pixelAt (upper, opaque), pixelAt (lower, opaque), weight);
                upper += source.pixelStride;
                lower += source.pixelStride;
            }
        }
    }

    // Clipped to the same outline the plain draw fills, so its soft top and
    // bottom edges come out the same.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path outline;
    outline.addRectangle (picture.getBounds().toFloat());
    g.reduceClipRegion (outline, placement);
    g.drawImageAt (slideScratch.getClippedImage ({ 0, 0, columns.getLength(), rows.getLength() }), columns.getStart(),
                   rows.getStart());
    return true;
}

void VeskEditor::dropScaledPictures()
{
    scaledPictures.clear();
    scaledEpoch->fetch_add (1);
    scaledPending = 0;
}
