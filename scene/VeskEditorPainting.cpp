// Painting the scene: the castle, the squashed castle while pushed, then the
// stands, the clown and the kit, the lip, the blower and the dial, each layer
// from the values the tick published and with the same transforms the tick
// used to mark its repaint areas.
#include "scene/VeskEditor.h"

#include "editor-kit/Palette.h"
#include "scene/SceneTimings.h"

#include <algorithm>
#include <cmath>

using namespace vesk::scene;

namespace
{

juce::String headImageName (int levelIndex)
{
    return "head" + juce::String (VeskEditor::stops[levelIndex]);
}

// Only the three top rooms have a lip over the floor.
juce::String lipImageName (int levelIndex)
{
    return levelIndex >= firstLipLevel ? "lip" + juce::String (VeskEditor::stops[levelIndex]) : juce::String();
}
}

juce::String VeskEditor::roomImageName (int levelIndex)
{
    // The middle room is the panel itself.
    return levelIndex == middleLevel ? juce::String ("panel") : "room" + juce::String (stops[levelIndex]);
}

juce::AffineTransform VeskEditor::kickLegTransform (float amount) const
{
    const auto hip = designRect ("hip");
    const auto lift = designRect ("legLift");
    return juce::AffineTransform::rotation (amount * lift.getX() * degreesToRadians, hip.getX(), hip.getY())
        .translated (0.0f, -lift.getY() * amount);
}

juce::AffineTransform VeskEditor::floorSquash (float pushAmount) const
{
    if (! (pushAmount > 0.0f))
        return {};

    return juce::AffineTransform::scale (1.0f, 1.0f - squashPerPush * pushAmount, 0.0f, designRect ("floorY").getY());
}

juce::AffineTransform VeskEditor::dialTransform (float angleDegrees) const
{
    // The picture already shows the dial at the layout's offset angle.
    const auto centre = designRect ("dialCentre");
    return juce::AffineTransform::rotation ((angleDegrees - designRect ("dialAngle").getX()) * degreesToRadians,
                                            centre.getX(), centre.getY());
}

//==============================================================================
void VeskEditor::drawArt (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area,
                          juce::AffineTransform transform, float opacity, bool resting)
{
    // A layer drawn smaller than design size takes a smaller picture.
    const auto pixelScale = std::sqrt (std::abs (transform.getDeterminant())) * skin.pixelScale (g);
    drawPicture (g, name, area, transform.followedBy (designToComponent()), pixelScale, opacity,
                 resting || transform.isIdentity());
}

void VeskEditor::drawPicture (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area,
                              juce::AffineTransform toComponent, float pixelScale, float opacity, bool resting)
{
    auto* item = skin.find (name);

    if (item == nullptr || item->maxScale < 1 || ! bk::hasArea (area) || ! (opacity > 0.0f))
        return;

    // A layer wholly outside what is being repainted changes no pixel; the
    // clip narrowing and the sampling below are not cheap enough to find
    // that out the long way. A pixel of margin covers the filter's reach.
    if (! g.clipRegionIntersects (area.transformedBy (toComponent).getSmallestIntegerContainer().expanded (1)))
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (std::min (opacity, 1.0f));

    if (artScaleIndex (pixelScale) == warmScale)
    {
        const auto warm = warmImages.find (name);

        if (warm != warmImages.end() && warm->second.isValid())
        {
            // A moving layer is sampled where its picture shows anything:
            // upright at any strength (the ripples, the drops) with the
            // same columns on every line, turned at full strength (the
            // stands) along each line. The fading shake marks keep the
            // plain draw through the narrowed clip: sampled and blitted
            // they cost as much.
            if (resting ? drawScaled (g, name, warm->second, area, toComponent)
                        : drawSlid (g, name, warm->second, area, toComponent)
                              || drawFaded (g, name, warm->second, area, toComponent)
                              || (opacity >= 1.0f && drawTurned (g, name, warm->second, area, toComponent)))
                return;

            clipToContent (g, name, warm->second, area, toComponent);
            g.addTransform (toComponent);
            g.drawImage (warm->second, area, juce::RectanglePlacement::stretchToFit, false);
            return;
        }
    }

    // A growing drop lands between the warm pictures' density and another:
    // its own picture is sampled the same way, where it shows anything.
    if (const auto& own = item->getImage (pixelScale);
        ! resting && own.isValid()
        && drawFaded (g, name + " at " + juce::String (own.getWidth()), own, area, toComponent))
        return;

    g.addTransform (toComponent);
    item->draw (g, area, pixelScale, juce::RectanglePlacement::stretchToFit);
}

void VeskEditor::drawPanel (juce::Graphics& g)
{
    // What the editor base paints, with the panel and the lettering taken
    // through the scaled pictures like the scene's own layers.
    g.fillAll (bk::Palette::ink);
    drawBackdrop (g);

    const auto art = getArtBounds().toFloat();
    drawPicture (g, "panel", art, {}, skin.pixelScale (g), 1.0f, true);
    drawPicture (g, "lettering", art, {}, skin.pixelScale (g), 1.0f, true);
}

void VeskEditor::drawRestingBase (juce::Graphics& g)
{
    drawPanel (g);

    // The settled middle room is the panel itself.
    if (level != middleLevel)
        drawArt (g, roomImageName (level), designRect ("room"), {}, 1.0f);
}

void VeskEditor::drawThroughMask (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area,
                                  juce::Rectangle<float> maskArea, const juce::Image& mask,
                                  juce::AffineTransform transform)
{
    juce::Graphics::ScopedSaveState saved (g);

    // Without a mask or an area to stretch it over there is nothing to
    // dissolve through: the picture shows whole, as when the dissolve is over.
    if (mask.isValid() && bk::hasArea (maskArea))
    {
        const auto maskTransform = juce::AffineTransform::scale (maskArea.getWidth() / (float) mask.getWidth(),
                                                                 maskArea.getHeight() / (float) mask.getHeight())
                                       .translated (maskArea.getX(), maskArea.getY())
                                       .followedBy (transform)
                                       .followedBy (designToComponent());
        g.reduceClipRegion (mask, maskTransform);
    }

    drawArt (g, name, area, transform, 1.0f);
}

void VeskEditor::drawLevelPair (juce::Graphics& g, const std::function<juce::String (int)>& nameForLevel,
                                juce::Rectangle<float> area, juce::Rectangle<float> maskArea,
                                const juce::Image& currentMask, const juce::Image& previousMask,
                                juce::AffineTransform transform)
{
    const auto areaFor = [this, area] (const juce::String& name) {
        return bk::hasArea (area) ? area : designRect (name);
    };

    if (blend < 1.0f && previousLevel != level)
    {
        const auto before = nameForLevel (previousLevel);

        if (before.isNotEmpty())
            drawThroughMask (g, before, areaFor (before), maskArea, previousMask, transform);

        const auto after = nameForLevel (level);

        if (after.isNotEmpty())
            drawThroughMask (g, after, areaFor (after), maskArea, currentMask, transform);

        return;
    }

    const auto name = nameForLevel (level);

    if (name.isNotEmpty())
        drawArt (g, name, areaFor (name), transform, 1.0f);
}

//==============================================================================
void VeskEditor::paint (juce::Graphics& g)
{
    if (! hasArt())
    {
        bk::EditorBase::paint (g);
        drawWalls (g, wallsRect);
        return;
    }

    const auto scale = artScaleIndex (skin.pixelScale (g));

    if (scale != warmScale)
        warmArt (scale);

    ++paintCount;

    const auto room = designRect ("room");
    const auto dissolving = blend < 1.0f && previousLevel != level;

    const auto drawRoom = [&] (juce::AffineTransform transform) {
        if (dissolving)
        {
            // The old room stays whole; the new one spreads over it.
            drawArt (g, roomImageName (previousLevel), room, transform, 1.0f);
            drawThroughMask (g, roomImageName (level), room, room, roomMask, transform);
        }
        else if (level != middleLevel || ! transform.isIdentity())
        {
            // The settled middle room is the panel the base already drew.
            drawArt (g, roomImageName (level), room, transform, 1.0f);
        }
    };

    // A pushed castle is squashed down onto the floor, drawn only above it.
    const auto floorY = designRect ("floorY").getY();
    const auto aboveFloor = juce::Rectangle<float> { room.getX(), std::min (room.getY(), floorY), room.getWidth(),
                                                     std::max (0.0f, floorY - room.getY()) }
                                .transformedBy (designToComponent())
                                .getSmallestIntegerContainer();

    if (dissolving)
    {
        drawPanel (g);
        drawRoom ({});
    }
    else if (! drawPlate (g, push > 0.0f ? opaqueCover (g, roomImageName (level), room, floorSquash (push), aboveFloor)
                                         : juce::Rectangle<int>()))
    {
        drawRestingBase (g);
    }

    if (push > 0.0f)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (aboveFloor);
        drawRoom (floorSquash (push));
    }

    const auto figure = pushOffset (push);

    if (ripplePhase < 1.0f)
        drawArt (g, "ripples", designRect ("ripples"), rippleTransform (ripplePhase).followedBy (figure),
                 std::pow (1.0f - ripplePhase, rippleFadePower));

    // The stands rest leaning by the level; the leg rests down or up.
    const auto standsResting = micSpring == 0.0f && push == 0.0f && blend >= 1.0f;
    const auto legResting = kickLeg == 1.0f && push == 0.0f;

    for (int side = 0; side < 2; ++side)
    {
        const auto stand = micTransform (side, micSpring);
        const juce::String stem = side == 0 ? "micL" : "micR";
        const juce::String shake = side == 0 ? "micShakeL" : "micShakeR";

        drawArt (g, stem, designRect (stem), stand, 1.0f, standsResting);

        if (micShake > 0.0f)
            drawArt (g, shake, designRect (shake), stand, micShake, standsResting);
    }

    drawArt (g, "kickLeg", designRect ("kickLeg"), kickLegTransform (kickLeg).followedBy (figure), 1.0f, legResting);
    drawArt (g, "body", designRect ("body"), figure, 1.0f);

    const auto head = designRect ("head");
    drawLevelPair (g, headImageName, head, head, headMask, headMaskInverse, figure);

    if (wince)
        drawArt (g, "wince", designRect ("wince"), figure, 1.0f);
    else if (blinking)
        drawArt (g, "blink", designRect ("blink"), figure, 1.0f);

    if (sweatPhase < 1.0f)
        drawArt (g, "sweat", designRect ("sweat"), sweatTransform (sweatPhase).followedBy (figure),
                 sweatPhase < sweatFadeInShare ? sweatPhase / sweatFadeInShare : 1.0f - sweatPhase * sweatPhase);

    drawArt (g, armsNames[juce::jlimit (0, 5, armsPose)], designRect ("arms"), figure, 1.0f);
    drawArt (g, "kit", designRect ("kit"), figure, 1.0f);
    drawArt (g, "tomL", designRect ("tomL"), figure, 1.0f);
    drawArt (g, "tomR", designRect ("tomR"),
             juce::AffineTransform::translation (0.0f, -tomBumpPixels * tomBump).followedBy (figure), 1.0f);
    drawArt (g, cymbalNames[juce::jlimit (0, 2, cymbalPose)], designRect ("cymbalArea"), figure, 1.0f);

    if (kickBoom > 0.0f)
        drawArt (g, "kickBoom", designRect ("kickBoom"), figure, kickBoom);

    if (flash > 0.0f)
        drawArt (g, "flash", designRect ("flash"), figure, flash);

    drawLevelPair (g, lipImageName, {}, room, roomMask, roomMaskInverse, figure);

    if (hose > 0.0f)
    {
        auto factor = hoseFactors[level];

        if (blend < 1.0f)
            factor = hoseFactors[previousLevel] + (hoseFactors[level] - hoseFactors[previousLevel]) * blend;

        drawArt (g, "hose", designRect ("hose"), {}, hose * factor);
        drawArt (g, "puff", designRect ("puff"), {}, hose);
    }

    if (lampGlow > 0.0f)
        drawArt (g, "lampLit", designRect ("lampLit"), {}, lampGlow);

    // The dial turns only with the knob: a turned dial rests at its new angle.
    drawArt (g, "dial", designRect ("dial"), dialTransform (dialAngle), 1.0f, true);
}
