// The first half of the scene's tick: the meters taken from the audio thread,
// whether audio runs and something plays, the held gain reduction, and the
// kick, tom and cymbal hits of this tick.
#include "scene/VeskEditor.h"

#include "scene/SceneTimings.h"

#include <algorithm>
#include <cmath>

using namespace vesk::scene;

VeskEditor::SceneFrame VeskEditor::takeMeters (float dt)
{
    SceneFrame frame;
    frame.dt = dt;

    sceneTime += dt;
    alternateTick = ! alternateTick;

    const auto blocks = (int) processorRef.blockCount.load();
    frame.blocksArrived = blocks != lastBlockCount;
    lastBlockCount = blocks;

    if (frame.blocksArrived)
    {
        quietTicks = 0;
        grNow = processorRef.grMaxDb.exchange (0.0f);
        frame.lowDb = juce::Decibels::gainToDecibels (processorRef.lowPeak.exchange (0.0f), silentDb);
        frame.midDb = juce::Decibels::gainToDecibels (processorRef.midPeak.exchange (0.0f), silentDb);
        frame.highDb = juce::Decibels::gainToDecibels (processorRef.highPeak.exchange (0.0f), silentDb);

        if (std::max ({ frame.lowDb, frame.midDb, frame.highDb }) > soundDb)
            lastSoundTime = sceneTime;
    }
    else
    {
        // Host blocks may be longer than a tick: a few ticks without a block
        // keep the last gain reduction; more than that means audio stopped.
        quietTicks = std::min (quietTicks + 1, quietTicksLimit);

        if (quietTicks > stoppedAfterTicks)
            grNow = 0.0f;
    }

    frame.playing = quietTicks <= stoppedAfterTicks && sceneTime - lastSoundTime <= playingAfterSoundSeconds;

    if (frame.playing)
        playTime += dt;

    frame.grHeldBefore = grHeld;
    grHeld = std::max (grHeld - grFallDbPerSecond * dt, frame.playing ? grNow : 0.0f);

    if (grHeld < grFloorDb)
        grHeld = 0.0f;

    lamp.setLevel (1.0f - std::exp (-std::max (grHeld, 0.0f) / glowDb), grHeld);

    frame.kick = detectOnset (frame, kickOnset, frame.lowDb, kickIntervalSeconds);
    frame.tom = detectOnset (frame, tomOnset, frame.midDb, tomIntervalSeconds);
    frame.cymbal = detectOnset (frame, cymbalOnset, frame.highDb, cymbalIntervalSeconds);

    // One stick cannot hit both at once: the band that rose less gives way.
    if (frame.tom.hit && frame.cymbal.hit)
    {
        if (frame.cymbal.rise > frame.tom.rise)
            frame.tom.hit = false;
        else
            frame.cymbal.hit = false;
    }

    for (const auto* result : { &frame.kick, &frame.tom, &frame.cymbal })
    {
        if (! result->hit)
            continue;

        frame.anyHit = true;
        frame.accentHit = frame.accentHit || result->accent;
        frame.hitStrength = std::max (frame.hitStrength, result->strength);
    }

    if (frame.kick.hit)
        lastKickTime = sceneTime;

    return frame;
}

VeskEditor::OnsetResult VeskEditor::detectOnset (const SceneFrame& frame, OnsetState& state, float levelDb,
                                                 double minIntervalSeconds) const
{
    OnsetResult result;

    if (! frame.blocksArrived || ! frame.playing)
    {
        state.fastDb -= fastFallDbPerSecond * frame.dt;

        // After a pause the first loud block is a full-strength hit.
        if (! frame.playing)
            state.fastDb = state.slowDb = silentDb;

        return result;
    }

    state.slowDb = std::max (state.slowDb - slowFallDbPerSecond * frame.dt, levelDb);

    if (levelDb > hitFloorDb
        && levelDb > state.fastDb + hitRiseDb
        && levelDb > state.slowDb - hitBelowLoudestDb
        && sceneTime - state.lastHitTime >= minIntervalSeconds)
    {
        state.lastHitTime = sceneTime;
        result.hit = true;
        result.strength = juce::jlimit (weakestHit, 1.0f, 1.0f - (state.slowDb - levelDb) / hitBelowLoudestDb);
        result.accent = levelDb >= state.slowDb - accentBelowLoudestDb;
        result.rise = levelDb - state.fastDb;
    }

    state.fastDb = std::max (state.fastDb - fastFallDbPerSecond * frame.dt, levelDb);
    return result;
}
