// The second half of the scene's tick: every animated value advanced from the
// hits, the held gain reduction and the knob, published to painting only when
// the change is worth a repaint, with exactly the area it affects.
#include "scene/VeskEditor.h"

#include "scene/SceneTimings.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace vesk::scene;

namespace
{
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

// One animated value: live is what the tick moves on every tick,
// published what painting shows. The tick publishes only a change worth
// a repaint, and always one that lands on a resting value.
template <typename Value>
struct LivePair
{
    Value& live;
    Value& published;

    bool changed() const { return live != published; }
    bool movedBeyond (Value step) const { return std::abs (live - published) > step; }
    bool landedOn (Value rest) const { return changed() && live == rest; }

    // Returns what painting showed before.
    Value publish() { return std::exchange (published, live); }
};

template <typename Value>
LivePair<Value> pair (Value& live, Value& published)
{
    return { live, published };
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
    return (knobValue() - dialPictureKnob) * dialDegreesPerKnob + designRect ("dialAngle").getX();
}

float VeskEditor::knobValue() const
{
    const auto* value = processorRef.parameterState.getRawParameterValue (VeskProcessor::parameterId);
    return value != nullptr ? value->load() : VeskProcessor::defaultKnob;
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
    {
        ++repaintsAsked;
        repaint (pixels);
    }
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
    const auto sx = rippleStartScale + rippleGrowth * a;
    const auto sy = rippleHeightBase + rippleHeightShare * sx;
    const auto centre = designRect ("kitCentre");
    return juce::AffineTransform::scale (sx, sy, centre.getX(), centre.getY());
}

juce::AffineTransform VeskEditor::micTransform (int side, float springDegrees) const
{
    const auto foot = designRect (side == 0 ? "micFootL" : "micFootR");
    const auto sign = side == 0 ? -1.0f : 1.0f;
    const auto angle = sign * (levelPoint ("micLean") + standsLean * springDegrees);

    return juce::AffineTransform::rotation (angle * degreesToRadians, foot.getX(), foot.getY())
        .translated (0.0f, levelPoint ("micSink"))
        .followedBy (pushOffset (push));
}

juce::AffineTransform VeskEditor::sweatTransform (float phase) const
{
    const auto a = unit (phase);
    const auto s = sweatStartScale + sweatGrowth * a;
    const auto centre = designRect ("headCentre");
    const auto rise = (1.0f - (1.0f - a) * (1.0f - a)) * -sweatRisePixels;
    return juce::AffineTransform::scale (s, s, centre.getX(), centre.getY()).translated (0.0f, rise);
}

float VeskEditor::levelPoint (const juce::String& prefix) const
{
    const auto valueAt = [this, &prefix] (int levelIndex) {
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
    return designRect ("micL").transformedBy (left).getUnion (designRect ("micShakeL").transformedBy (left)).getUnion (designRect ("micR").transformedBy (right)).getUnion (designRect ("micShakeR").transformedBy (right));
}

//==============================================================================
void VeskEditor::animate (const SceneFrame& frame)
{
    // Later steps read what earlier ones published (the level for the
    // stands' lean, the push for the stands', sweat's and figure's areas), so
    // the order is part of the picture.
    DirtyMarks marks;
    const auto value = knobValue();

    stepDial();
    stepLevel (value, frame.dt, marks);
    stepArms (frame, marks);
    stepKickLeg (frame, marks);
    stepKickBoom (frame, marks);
    stepRipples (frame);
    stepTomBump (frame, marks);
    stepFlash (frame, marks);
    stepCymbal (frame, marks);
    stepPush (frame, marks);
    stepStands (frame);
    stepSweat (frame, value, marks);
    stepFaces (frame, marks);
    stepLampGlow();
    stepHose (frame);
    markFigure (marks);
}

void VeskEditor::stepDial()
{
    // The picture turns about its centre, so the area it sweeps is the union
    // of its old and new outlines, not its upright rectangle.
    const auto angle = dialAngleFor();

    if (angle == dialAngle)
        return;

    const auto dialRect = designRect ("dial");
    const auto before = dialRect.transformedBy (dialTransform (dialAngle));
    dialAngle = angle;
    addDirty (before.getUnion (dialRect.transformedBy (dialTransform (dialAngle))).expanded (figureMargin));
}

void VeskEditor::stepLevel (float value, float dt, DirtyMarks& marks)
{
    // A change of target waits for a running dissolve.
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
        marks.roomDirty = true;
    }
}

void VeskEditor::stepArms (const SceneFrame& frame, DirtyMarks& marks)
{
    // Arms follow the tom and cymbal hits; kicks are the leg's.
    if (frame.tom.hit || frame.cymbal.hit)
    {
        armsTimer = 0.0f;
        armsFromCymbal = frame.cymbal.hit;
    }
    else if (armsTimer < armsSwingSeconds)
    {
        armsTimer += frame.dt;
    }

    int pose;

    if (armsTimer < armsSwingSeconds)
        pose = armsFromCymbal ? (armsTimer < armsHitSeconds ? armsCymbalHit : armsCymbalMid)
                              : (armsTimer < armsHitSeconds ? armsHit : armsTomMid);
    else
        pose = sceneTime - lastSoundTime > armsRestAfterSeconds ? armsSilence : armsTomUp;

    if (pose != armsPose)
    {
        armsPose = pose;
        marks.sceneDirty = true;
    }
}

void VeskEditor::stepKickLeg (const SceneFrame& frame, DirtyMarks& marks)
{
    // Down on the pedal at the hit, up again from 70 ms after it.
    const auto kickHit = frame.kick.hit;
    const auto sinceKick = sceneTime - lastKickTime;
    const auto raised = frame.playing && sinceKick >= legUpAfterSeconds && sinceKick < legDownAfterSeconds;

    kickLegLive = kickHit ? 0.0f : approach (kickLegLive, raised ? 1.0f : 0.0f, frame.dt, legSeconds);

    auto leg = pair (kickLegLive, kickLeg);

    if ((leg.movedBeyond (legStep) && (alternateTick || kickHit)) || leg.landedOn (0.0f) || leg.landedOn (1.0f))
    {
        leg.publish();
        marks.sceneDirty = true;
    }
}

void VeskEditor::stepKickBoom (const SceneFrame& frame, DirtyMarks& marks)
{
    kickBoomLive = frame.kick.hit ? 1.0f : decayed (kickBoomLive, frame.dt, boomSeconds, boomFloor);

    auto boom = pair (kickBoomLive, kickBoom);

    if (boom.movedBeyond (boomFloor) || boom.landedOn (0.0f))
    {
        boom.publish();
        marks.sceneDirty = true;
    }
}

void VeskEditor::stepRipples (const SceneFrame& frame)
{
    // The floor ripples spread after a kick.
    if (frame.kick.hit)
        ripplePhaseLive = 0.0f;
    else if (ripplePhaseLive < 1.0f)
        ripplePhaseLive = std::min (1.0f, ripplePhaseLive + frame.dt / rippleSeconds);

    auto phase = pair (ripplePhaseLive, ripplePhase);

    if (phase.changed() && (alternateTick || frame.kick.hit || ripplePhaseLive == 1.0f))
    {
        const auto ripples = designRect ("ripples");
        auto area = ripples.transformedBy (rippleTransform (ripplePhaseLive));

        if (ripplePhase < 1.0f)
            area = ripples.transformedBy (rippleTransform (ripplePhase)).getUnion (area);

        phase.publish();
        addDirty (area.expanded (figureMargin));
    }
}

void VeskEditor::stepTomBump (const SceneFrame& frame, DirtyMarks& marks)
{
    tomBumpLive = frame.tom.hit ? frame.tom.strength : decayed (tomBumpLive, frame.dt, tomBumpSeconds, tomBumpFloor);

    auto bump = pair (tomBumpLive, tomBump);

    if (bump.movedBeyond (tomBumpFloor) || bump.landedOn (0.0f))
    {
        bump.publish();
        marks.sceneDirty = true;
    }
}

void VeskEditor::stepFlash (const SceneFrame& frame, DirtyMarks& marks)
{
    if (frame.tom.hit)
        lastTomTime = sceneTime;

    const auto sinceTom = (float) (sceneTime - lastTomTime);
    flashLive = sinceTom < flashHoldSeconds ? 1.0f
                                            : std::max (0.0f, 1.0f - (sinceTom - flashHoldSeconds) / flashFadeSeconds);

    auto shown = pair (flashLive, flash);

    if (shown.movedBeyond (flashStep) || shown.landedOn (0.0f) || shown.landedOn (1.0f))
    {
        shown.publish();
        marks.sceneDirty = true;
    }
}

void VeskEditor::stepCymbal (const SceneFrame& frame, DirtyMarks& marks)
{
    // A struck cymbal swings left and right while it rings.
    if (frame.cymbal.hit)
    {
        cymbalPhase = 0.0;
        cymbalSwing = frame.cymbal.strength;
    }
    else
    {
        cymbalSwing *= std::exp (-frame.dt / cymbalSeconds);
        cymbalPhase += frame.dt;
    }

    if (cymbalSwing < cymbalRestSwing)
    {
        cymbalSwing = 0.0f;
        cymbalPoseLive = 0;
    }
    else
    {
        const auto cycles = cymbalSwingsPerSecond * cymbalPhase;
        cymbalPoseLive = cycles - std::floor (cycles) < 0.5 ? 1 : 2;
    }

    auto pose = pair (cymbalPoseLive, cymbalPose);

    if (pose.changed())
    {
        pose.publish();
        marks.sceneDirty = true;
    }
}

void VeskEditor::stepPush (const SceneFrame& frame, DirtyMarks& marks)
{
    // The hits press the castle down, harder the more gain reduction.
    const auto drive = unit (grHeld / pushFullGrDb);

    if (frame.anyHit)
        pushLive = std::max ((pushLeast + pushFromGr * drive) * frame.hitStrength, pushLive);
    else
        pushLive *= std::exp (-frame.dt / pushSeconds);

    if (pushLive < pushFloor)
        pushLive = 0.0f;

    auto pushed = pair (pushLive, push);

    if ((pushed.movedBeyond (pushStep) && (alternateTick || frame.anyHit)) || pushed.landedOn (0.0f))
    {
        pushed.publish();
        marks.roomDirty = true;
    }
}

void VeskEditor::stepStands (const SceneFrame& frame)
{
    // The spring is stepped at no more than 1/60 s, so that a late tick
    // moves it as far as the ticks it missed.
    if (frame.anyHit)
        micSpringVelocity += springKick * frame.hitStrength;

    const auto steps = std::max (1, (int) std::ceil (frame.dt / springStepSeconds - 0.001f));
    const auto step = frame.dt / (float) steps;

    for (int i = 0; i < steps; ++i)
    {
        micSpringVelocity += step * (-springStiffness * micSpringLive - springDamping * micSpringVelocity);
        micSpringLive += step * micSpringVelocity;
    }

    if (std::abs (micSpringLive) < springRestDegrees && std::abs (micSpringVelocity) < springRestSpeed)
        micSpringLive = micSpringVelocity = 0.0f;

    micShakeLive = frame.accentHit ? 1.0f : decayed (micShakeLive, frame.dt, shakeSeconds, shakeFloor);

    // Spring and shake marks are drawn together, so they publish together.
    auto spring = pair (micSpringLive, micSpring);
    auto shake = pair (micShakeLive, micShake);

    if (((alternateTick || frame.anyHit) && (spring.movedBeyond (springStep) || shake.movedBeyond (shakeFloor)))
        || spring.landedOn (0.0f) || shake.landedOn (0.0f))
    {
        const auto before = micBounds (spring.publish());
        shake.publish();
        addDirty (before.getUnion (micBounds (micSpring)).expanded (standsMargin));
    }
}

void VeskEditor::stepSweat (const SceneFrame& frame, float value, DirtyMarks& marks)
{
    // The harder the knob, the more often an accent makes a drop.
    const auto interval = value < sweatFromKnob
                              ? neverSeconds
                              : sweatSlowestSeconds
                                    - (juce::jlimit (sweatSlowestKnob, sweatFastestKnob, value) - sweatSlowestKnob)
                                          * sweatIntervalSpan / sweatKnobSpan;

    if (frame.accentHit && sceneTime - lastSweatTime >= interval)
    {
        lastSweatTime = sceneTime;
        sweatPhaseLive = 0.0f;
    }

    if (sweatPhaseLive < 1.0f)
        sweatPhaseLive = std::min (1.0f, sweatPhaseLive + sweatPerSecond * frame.dt);

    auto phase = pair (sweatPhaseLive, sweatPhase);

    if (! phase.changed())
        return;

    const auto sweat = designRect ("sweat");
    auto area = sweat.transformedBy (sweatTransform (sweatPhaseLive));

    if (sweatPhase < 1.0f)
        area = sweat.transformedBy (sweatTransform (sweatPhase)).getUnion (area);

    area = area.expanded (figureMargin);

    if (push > 0.0f)
        area = area.translated (0.0f, pushDropPixels * push);

    phase.publish();
    addDirty (area);
    marks.sceneDirty = true;
}

void VeskEditor::stepFaces (const SceneFrame& frame, DirtyMarks& marks)
{
    // Wince and blinks are faces of the settled middle room only.
    const auto settled = blend >= 1.0f;
    auto winceNow = false;

    if (level == middleLevel && settled)
    {
        if (frame.accentHit && sceneTime - (winceUntil - winceSeconds) >= winceEverySeconds)
            winceUntil = sceneTime + winceSeconds;

        winceNow = winceUntil > sceneTime;
    }

    const auto blinkAllowedHere = frame.playing && settled
                                  && designRect ("blinkOK" + juce::String (stops[level])).getX() > blinkAllowed;

    // The blink clock runs whether or not this level shows blinks.
    if (frame.playing && playTime >= nextBlinkAt)
    {
        blinkUntil = sceneTime + blinkSeconds;
        nextBlinkAt = playTime + blinkGapSeconds + blinkGapSpread * blinkRandom.nextFloat();
    }

    const auto blinkNow = blinkAllowedHere && blinkUntil > sceneTime;

    if (winceNow != wince || blinkNow != blinking)
    {
        wince = winceNow;
        blinking = blinkNow;
        marks.sceneDirty = true;
    }
}

void VeskEditor::stepLampGlow()
{
    lampGlowLive = 1.0f - std::exp (-std::max (grHeld, 0.0f) / glowDb);

    if (lampGlowLive < glowFloor)
        lampGlowLive = 0.0f;

    auto lit = pair (lampGlowLive, lampGlow);

    if (lit.movedBeyond (glowStep) || lit.landedOn (0.0f))
    {
        lit.publish();
        addDirty (designRect ("lampLit").expanded (blowerMargin));
    }
}

void VeskEditor::stepHose (const SceneFrame& frame)
{
    // Air rushes through while the gain reduction lets go fast.
    const auto dt = frame.dt;
    const auto fall = (frame.grHeldBefore - grHeld) / std::max (dt, shortestDt);
    const auto target = frame.playing ? unit ((std::max (fall, 0.0f) - hoseFromDbPerSecond) / hoseSpanDbPerSecond)
                                      : 0.0f;

    hoseLive = approach (hoseLive, target, dt, target > hoseLive ? hoseRiseSeconds : hoseFallSeconds);

    if (hoseLive < hoseFloor && target == 0.0f)
        hoseLive = 0.0f;

    auto air = pair (hoseLive, hose);

    if ((air.movedBeyond (hoseStep) && alternateTick) || air.landedOn (0.0f))
    {
        air.publish();
        addDirty (designRect ("hose").getUnion (designRect ("puff")).expanded (blowerMargin));
    }
}

void VeskEditor::markFigure (DirtyMarks marks)
{
    // A room repaint covers the figure too.
    if (marks.roomDirty)
    {
        addDirty (designRect ("room"));
        return;
    }

    if (! marks.sceneDirty)
        return;

    auto figure = designRect ("clown").getUnion (designRect ("kitArea"));

    if (level >= firstLipLevel || previousLevel >= firstLipLevel)
        figure = figure.getUnion (designRect ("lip50"))
                     .getUnion (designRect ("lip75"))
                     .getUnion (designRect ("lip100"));

    if (push > 0.0f)
        figure = figure.getUnion (figure.translated (0.0f, pushDropPixels * push));

    addDirty (figure.expanded (figureMargin));
}
