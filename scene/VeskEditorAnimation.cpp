// The second half of the scene's tick: every animated value advanced from the
// hits, the held gain reduction and the knob, published to painting only when
// the change is worth a repaint, with exactly the area it affects.
#include "scene/VeskEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float pushDropPixels = 1.6f;   // design pixels the figures sink at full push
    constexpr float dissolvePerSecond = 4.0f; // a level dissolve lasts 0.25 s
    constexpr float springStepSeconds = 1.0f / 60.0f;

    float unit (float value)
    {
        return juce::jlimit (0.0f, 1.0f, value);
    }

    // Multiplies by the decay of one step and snaps to rest below the floor.
    float decayed (float value, float dt, float tauSeconds, float floor)
    {
        const auto next = value * std::exp (-dt / tauSeconds);
        return next < floor ? 0.0f : next;
    }

    bool landedOn (float live, float published, float rest)
    {
        return live != published && live == rest;
    }
}

//==============================================================================
int VeskEditor::quantiseLevel (float value, int previous)
{
    // Midpoints between neighbouring stops.
    static constexpr float midpoints[5] = { 10.0f, 27.5f, 42.5f, 62.5f, 87.5f };
    constexpr float margin = 1.5f;

    int nearest = 0;

    while (nearest < 5 && value >= midpoints[nearest])
        ++nearest;

    // A level is left only once the knob is 1.5 past the midpoint, so a knob
    // resting on a boundary does not flicker between two rooms.
    if (nearest > previous)
        return value >= midpoints[nearest - 1] + margin ? nearest : std::max (previous, nearest - 1);

    if (nearest < previous)
        return value <= midpoints[nearest] - margin ? nearest : std::min (previous, nearest + 1);

    return nearest;
}

float VeskEditor::dialAngleFor() const
{
    const auto* value = processorRef.parameterState.getRawParameterValue ("vesk");
    const auto knobValue = value != nullptr ? value->load() : 35.0f;
    return (knobValue - 35.0f) * 2.2f + designRect ("dialAngle").getX();
}

float VeskEditor::approach (float current, float target, float dt, float tau)
{
    const auto next = current + (1.0f - std::exp (-dt / tau)) * (target - current);
    return std::abs (target - next) < 0.001f ? target : next;
}

void VeskEditor::addDirty (juce::Rectangle<float> designArea)
{
    if (! bk::hasArea (designArea) || ! designArea.isFinite())
        return;

    const auto artBounds = getArtBounds();
    const auto pixels = designArea.transformedBy (designToComponent())
                            .getSmallestIntegerContainer()
                            .expanded (2)
                            .getIntersection (artBounds);

    if (! pixels.isEmpty())
        repaint (pixels);
}

//==============================================================================
juce::AffineTransform VeskEditor::pushOffset (float pushAmount) const
{
    if (! (pushAmount > 0.0f))
        return {};

    return juce::AffineTransform::translation (0.0f, pushDropPixels * pushAmount);
}

juce::AffineTransform VeskEditor::rippleTransform (float phase) const
{
    const auto a = unit (phase);
    const auto sx = 0.75f + 0.45f * a;
    const auto sy = 0.6f + 0.4f * sx;
    const auto centre = designRect ("kitCentre");
    return juce::AffineTransform::scale (sx, sy, centre.getX(), centre.getY());
}

juce::AffineTransform VeskEditor::micTransform (int side, float springDegrees) const
{
    const auto foot = designRect (side == 0 ? "micFootL" : "micFootR");
    const auto sign = side == 0 ? -1.0f : 1.0f;
    const auto angle = sign * (levelPoint ("micLean") + 0.9f * springDegrees);

    return juce::AffineTransform::rotation (angle * degreesToRadians, foot.getX(), foot.getY())
        .translated (0.0f, levelPoint ("micSink"))
        .followedBy (pushOffset (push));
}

juce::AffineTransform VeskEditor::sweatTransform (float phase) const
{
    const auto a = unit (phase);
    const auto s = 0.9f + 0.3f * a;
    const auto centre = designRect ("headCentre");
    const auto rise = (1.0f - (1.0f - a) * (1.0f - a)) * 10.0f * -0.5f;
    return juce::AffineTransform::scale (s, s, centre.getX(), centre.getY()).translated (0.0f, rise);
}

float VeskEditor::levelPoint (const juce::String& prefix) const
{
    const auto valueAt = [this, &prefix] (int levelIndex)
    {
        return designRect (prefix + juce::String (stops[levelIndex])).getX();
    };

    const auto current = valueAt (level);

    if (blend < 1.0f)
    {
        const auto previous = valueAt (previousLevel);
        return previous + (current - previous) * blend;
    }

    return current;
}

juce::Rectangle<float> VeskEditor::micBounds (float springDegrees) const
{
    const auto left = micTransform (0, springDegrees);
    const auto right = micTransform (1, springDegrees);

    // The shake marks turn with their stands and reach past the stands'
    // own pictures, so their areas belong to the stands' too.
    return designRect ("micL").transformedBy (left)
        .getUnion (designRect ("micShakeL").transformedBy (left))
        .getUnion (designRect ("micR").transformedBy (right))
        .getUnion (designRect ("micShakeR").transformedBy (right));
}

//==============================================================================
void VeskEditor::animate (const SceneFrame& frame)
{
    const auto dt = frame.dt;
    const auto kickHit = frame.kick.hit;
    const auto tomHit = frame.tom.hit;
    const auto cymbalHit = frame.cymbal.hit;
    const auto busyTick = alternateTick || frame.anyHit;

    bool sceneDirty = false;
    bool roomDirty = false;

    const auto* rawValue = processorRef.parameterState.getRawParameterValue ("vesk");
    const auto value = rawValue != nullptr ? rawValue->load() : 35.0f;

    // Dial. The picture turns about its centre, so the area it sweeps is the
    // union of its old and new outlines, not its upright rectangle.
    {
        const auto angle = dialAngleFor();

        if (angle != dialAngle)
        {
            const auto dialRect = designRect ("dial");
            const auto before = dialRect.transformedBy (dialTransform (dialAngle));
            dialAngle = angle;
            addDirty (before.getUnion (dialRect.transformedBy (dialTransform (dialAngle))).expanded (2.0f));
        }
    }

    // Level and dissolve: a change of target waits for a running dissolve.
    levelTarget = quantiseLevel (value, levelTarget);

    if (blend >= 1.0f && levelTarget != level)
    {
        previousLevel = level;
        level = levelTarget;
        blend = 0.0f;
    }

    if (blend < 1.0f)
    {
        blend = std::min (blend + dissolvePerSecond * dt, 1.0f);
        buildDissolveMasks (roomNoise, roomMask, &roomMaskInverse, blend);
        buildDissolveMasks (headNoise, headMask, &headMaskInverse, blend);
        roomDirty = true;
    }

    // Arms follow the tom and cymbal hits; kicks are the leg's.
    {
        if (tomHit || cymbalHit)
        {
            armsTimer = 0.0f;
            armsFromCymbal = cymbalHit;
        }
        else if (armsTimer < 0.17f)
        {
            armsTimer += dt;
        }

        int pose;

        if (armsTimer < 0.17f)
            pose = armsFromCymbal ? (armsTimer < 0.11f ? 3 : 4) : (armsTimer < 0.11f ? 0 : 2);
        else
            pose = sceneTime - lastSoundTime > 1.2 ? 5 : 1;

        if (pose != armsPose)
        {
            armsPose = pose;
            sceneDirty = true;
        }
    }

    // Kick leg: down on the pedal at the hit, up again from 70 ms after it.
    {
        const auto sinceKick = sceneTime - lastKickTime;
        const auto raised = frame.playing && sinceKick >= 0.07 && sinceKick < 2.5;

        kickLegLive = kickHit ? 0.0f : approach (kickLegLive, raised ? 1.0f : 0.0f, dt, 0.12f);

        if ((std::abs (kickLegLive - kickLeg) > 0.01f && (alternateTick || kickHit))
            || landedOn (kickLegLive, kickLeg, 0.0f) || landedOn (kickLegLive, kickLeg, 1.0f))
        {
            kickLeg = kickLegLive;
            sceneDirty = true;
        }
    }

    // Kick boom.
    kickBoomLive = kickHit ? 1.0f : decayed (kickBoomLive, dt, 0.09f, 0.02f);

    if (std::abs (kickBoomLive - kickBoom) > 0.02f || landedOn (kickBoomLive, kickBoom, 0.0f))
    {
        kickBoom = kickBoomLive;
        sceneDirty = true;
    }

    // Floor ripples spread for 0.6 s after a kick.
    if (kickHit)
        ripplePhaseLive = 0.0f;
    else if (ripplePhaseLive < 1.0f)
        ripplePhaseLive = std::min (1.0f, ripplePhaseLive + dt / 0.6f);

    if (ripplePhaseLive != ripplePhase && (alternateTick || kickHit || ripplePhaseLive == 1.0f))
    {
        const auto ripples = designRect ("ripples");
        auto area = ripples.transformedBy (rippleTransform (ripplePhaseLive));

        if (ripplePhase < 1.0f)
            area = ripples.transformedBy (rippleTransform (ripplePhase)).getUnion (area);

        ripplePhase = ripplePhaseLive;
        addDirty (area.expanded (2.0f));
    }

    // Tom bump and flash.
    tomBumpLive = tomHit ? frame.tom.strength : decayed (tomBumpLive, dt, 0.1f, 0.05f);

    if (std::abs (tomBumpLive - tomBump) > 0.05f || landedOn (tomBumpLive, tomBump, 0.0f))
    {
        tomBump = tomBumpLive;
        sceneDirty = true;
    }

    if (tomHit)
        lastTomTime = sceneTime;

    {
        const auto sinceTom = (float) (sceneTime - lastTomTime);
        flashLive = sinceTom < 0.05f ? 1.0f : std::max (0.0f, 1.0f - (sinceTom - 0.05f) / 0.08f);
    }

    if (std::abs (flashLive - flash) > 0.05f || landedOn (flashLive, flash, 0.0f) || landedOn (flashLive, flash, 1.0f))
    {
        flash = flashLive;
        sceneDirty = true;
    }

    // Cymbal: swings left and right nine times a second while it rings.
    if (cymbalHit)
    {
        cymbalPhase = 0.0;
        cymbalSwing = frame.cymbal.strength;
    }
    else
    {
        cymbalSwing *= std::exp (-dt / 0.35f);
        cymbalPhase += dt;
    }

    if (cymbalSwing < 0.2f)
    {
        cymbalSwing = 0.0f;
        cymbalPoseLive = 0;
    }
    else
    {
        const auto cycles = 9.0 * cymbalPhase;
        cymbalPoseLive = cycles - std::floor (cycles) < 0.5 ? 1 : 2;
    }

    if (cymbalPoseLive != cymbalPose)
    {
        cymbalPose = cymbalPoseLive;
        sceneDirty = true;
    }

    // Push: the hits press the castle down, harder the more gain reduction.
    {
        const auto drive = unit (grHeld / 18.0f);

        if (frame.anyHit)
            pushLive = std::max ((0.3f + 0.7f * drive) * frame.hitStrength, pushLive);
        else
            pushLive *= std::exp (-dt / 0.15f);

        if (pushLive < 0.03f)
            pushLive = 0.0f;

        if ((std::abs (pushLive - push) > 0.02f && busyTick) || landedOn (pushLive, push, 0.0f))
        {
            push = pushLive;
            roomDirty = true;
        }
    }

    // Stands: a damped 3 Hz spring kicked by the hits, stepped at no more
    // than 1/60 s so that a late tick moves it as far as the ticks it missed.
    {
        if (frame.anyHit)
            micSpringVelocity += 6.0f * frame.hitStrength;

        const auto steps = std::max (1, (int) std::ceil (dt / springStepSeconds - 0.001f));
        const auto step = dt / (float) steps;

        for (int i = 0; i < steps; ++i)
        {
            micSpringVelocity += step * (-355.30576f * micSpringLive - 9.424778f * micSpringVelocity);
            micSpringLive += step * micSpringVelocity;
        }

        if (std::abs (micSpringLive) < 0.01f && std::abs (micSpringVelocity) < 0.05f)
            micSpringLive = micSpringVelocity = 0.0f;

        micShakeLive = frame.accentHit ? 1.0f : decayed (micShakeLive, dt, 0.15f, 0.03f);

        if ((busyTick && (std::abs (micSpringLive - micSpring) > 0.02f || std::abs (micShakeLive - micShake) > 0.03f))
            || landedOn (micSpringLive, micSpring, 0.0f) || landedOn (micShakeLive, micShake, 0.0f))
        {
            const auto before = micBounds (micSpring);
            micSpring = micSpringLive;
            micShake = micShakeLive;
            addDirty (before.getUnion (micBounds (micSpring)).expanded (3.0f));
        }
    }

    // Sweat: the harder the knob, the more often an accent makes a drop.
    {
        const auto interval = value < 20.0f ? 1.0e6 : 3.0 - (juce::jlimit (35.0f, 100.0f, value) - 35.0f) * 2.1 / 65.0;

        if (frame.accentHit && sceneTime - lastSweatTime >= interval)
        {
            lastSweatTime = sceneTime;
            sweatPhaseLive = 0.0f;
        }

        if (sweatPhaseLive < 1.0f)
            sweatPhaseLive = std::min (1.0f, sweatPhaseLive + 2.0f * dt);

        if (sweatPhaseLive != sweatPhase)
        {
            const auto sweat = designRect ("sweat");
            auto area = sweat.transformedBy (sweatTransform (sweatPhaseLive));

            if (sweatPhase < 1.0f)
                area = sweat.transformedBy (sweatTransform (sweatPhase)).getUnion (area);

            area = area.expanded (2.0f);

            if (push > 0.0f)
                area = area.translated (0.0f, pushDropPixels * push);

            sweatPhase = sweatPhaseLive;
            addDirty (area);
            sceneDirty = true;
        }
    }

    // Wince and blinks: faces of the settled middle room only.
    {
        const auto settled = blend >= 1.0f;
        auto winceNow = false;

        if (level == 2 && settled)
        {
            if (frame.accentHit && sceneTime - (winceUntil - 0.14) >= 1.2)
                winceUntil = sceneTime + 0.14;

            winceNow = winceUntil > sceneTime;
        }

        const auto blinkAllowed = frame.playing && settled
                                  && designRect ("blinkOK" + juce::String (stops[level])).getX() > 0.5f;

        if (frame.playing && playTime >= nextBlinkAt)
        {
            blinkUntil = sceneTime + 0.13;
            nextBlinkAt = playTime + 2.5 + 4.0 * blinkRandom.nextFloat();
        }

        const auto blinkNow = blinkAllowed && blinkUntil > sceneTime;

        if (winceNow != wince || blinkNow != blinking)
        {
            wince = winceNow;
            blinking = blinkNow;
            sceneDirty = true;
        }
    }

    // Lamp glow.
    lampGlowLive = 1.0f - std::exp (-std::max (grHeld, 0.0f) / 6.0f);

    if (lampGlowLive < 0.004f)
        lampGlowLive = 0.0f;

    if (std::abs (lampGlowLive - lampGlow) > 0.01f || landedOn (lampGlowLive, lampGlow, 0.0f))
    {
        lampGlow = lampGlowLive;
        addDirty (designRect ("lampLit").expanded (1.0f));
    }

    // Hose: air rushes through while the gain reduction lets go fast.
    {
        const auto fall = (frame.grHeldBefore - grHeld) / std::max (dt, 0.001f);
        const auto target = frame.playing ? unit ((std::max (fall, 0.0f) - 25.0f) / 55.0f) : 0.0f;

        hoseLive = approach (hoseLive, target, dt, target > hoseLive ? 0.05f : 0.3f);

        if (hoseLive < 0.02f && target == 0.0f)
            hoseLive = 0.0f;

        if ((std::abs (hoseLive - hose) > 0.03f && alternateTick) || landedOn (hoseLive, hose, 0.0f))
        {
            hose = hoseLive;
            addDirty (designRect ("hose").getUnion (designRect ("puff")).expanded (1.0f));
        }
    }

    if (roomDirty)
    {
        addDirty (designRect ("room"));
    }
    else if (sceneDirty)
    {
        auto figure = designRect ("clown").getUnion (designRect ("kitArea"));

        if (level >= 3 || previousLevel >= 3)
            figure = figure.getUnion (designRect ("lip50"))
                         .getUnion (designRect ("lip75"))
                         .getUnion (designRect ("lip100"));

        if (push > 0.0f)
            figure = figure.getUnion (figure.translated (0.0f, pushDropPixels * push));

        addDirty (figure.expanded (2.0f));
    }
}
