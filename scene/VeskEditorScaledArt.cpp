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

namespace
{
    // Placements kept per picture: enough for a layer that rests in a few
    // poses (the dial at a couple of angles, the leg up and down).
    constexpr size_t placementsPerPicture = 4;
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
                                                [] (const ScaledPicture& a, const ScaledPicture& b)
                                                { return a.lastUse < b.lastUse; }));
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

    artPool.addJob ([editor, epoch, requestedIn, name, picture, placement]
    {
        // A resize since the request makes the work useless.
        if (epoch->load() != requestedIn)
            return;

        const auto exact = picture.getBounds().toFloat().transformedBy (placement);
        const auto bounds = exact.getSmallestIntegerContainer();

        // An opaque picture that lands square on whole pixels covers every
        // pixel of its bounds: it stays opaque, and blits as a copy. Any
        // other keeps the anti-aliased rim of edges that fall between
        // pixels, one pixel more each way.
        const auto opaque = ! picture.hasAlphaChannel() && placement.mat01 == 0.0f && placement.mat10 == 0.0f
                            && exact.toNearestInt().toFloat() == exact;
        const auto covered = opaque ? bounds : bounds.expanded (1);

        juce::Image scaled (opaque ? juce::Image::RGB : juce::Image::ARGB, covered.getWidth(), covered.getHeight(),
                            true);
        {
            juce::Graphics g (scaled);
            g.drawImageTransformed (picture, placement.translated ((float) -covered.getX(), (float) -covered.getY()),
                                    false);
        }

        juce::MessageManager::callAsync ([editor, requestedIn, name, placement, scaled, origin = covered.getPosition()]
        {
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

void VeskEditor::dropScaledPictures()
{
    scaledPictures.clear();
    scaledEpoch->fetch_add (1);
    scaledPending = 0;
}
