#pragma once

#include "plugin/VeskProcessor.h"

// clang-format off
// The numbers of the scene's tick: how it hears the music and how each
// animated element moves. Times in seconds, levels in dB, distances in design
// pixels, angles in degrees. A type here is the type the tick computes in:
// doubles are compared with the scene clock, floats with the float values.
namespace vesk::scene
{

//==============================================================================
// Meter intake and onsets
constexpr int    stoppedAfterTicks        = 10;      // ticks without a block before audio counts as stopped
constexpr int    quietTicksLimit          = 1000;    // the quiet-tick count stops here (a new editor starts here)
constexpr float  silentDb                 = -100.0f; // level of a band with nothing in it
constexpr float  soundDb                  = -60.0f;  // a band above this keeps the scene playing
constexpr double playingAfterSoundSeconds = 0.5;     // the scene plays on this long after the last sound
constexpr float  grFallDbPerSecond        = 40.0f;   // the held gain reduction falls this fast
constexpr float  grFloorDb                = 0.05f;   // a held gain reduction below this is none
constexpr float  fastFallDbPerSecond      = 60.0f;   // fall of an onset's fast tracker
constexpr float  slowFallDbPerSecond      = 2.0f;    // fall of an onset's slow tracker
constexpr float  hitFloorDb               = -50.0f;  // a hit must be louder than this
constexpr float  hitRiseDb                = 4.0f;    // ... and rise more than this over the fast tracker
constexpr float  hitBelowLoudestDb        = 12.0f;   // ... and be less than this below the slow tracker
constexpr float  weakestHit               = 0.35f;   // strength of the quietest hit that counts
constexpr float  accentBelowLoudestDb     = 1.5f;    // a hit this close to the slow tracker is an accent
constexpr double kickIntervalSeconds      = 0.09;    // shortest time between two kicks
constexpr double tomIntervalSeconds       = 0.07;    // shortest time between two toms
constexpr double cymbalIntervalSeconds    = 0.09;    // shortest time between two cymbals

//==============================================================================
// Levels, dial and the figure offset
constexpr float dissolvePerSecond = 4.0f;                       // a level dissolve lasts 0.25 s
constexpr float dialPictureKnob   = VeskProcessor::defaultKnob; // the dial picture shows the default knob
constexpr float dialDegreesPerKnob = 2.2f;                      // the dial turns this far per knob step
constexpr float pushDropPixels    = 1.6f;                       // the figures sink this far at full push
constexpr int   middleLevel       = 2;                          // the level of stop 35: the panel, wince and blinks
constexpr int   firstLipLevel     = 3;                          // the first level with a lip over the floor

//==============================================================================
// Arms: a hit pose, a follow-through, then ready or silence
constexpr int    armsHit              = 0;    // poses: indexes into VeskEditor::armsNames
constexpr int    armsTomUp            = 1;
constexpr int    armsTomMid           = 2;
constexpr int    armsCymbalHit        = 3;
constexpr int    armsCymbalMid        = 4;
constexpr int    armsSilence          = 5;
constexpr float  armsHitSeconds       = 0.11f; // the hit pose shows this long
constexpr float  armsSwingSeconds     = 0.17f; // the follow-through ends here
constexpr double armsRestAfterSeconds = 1.2;   // silence pose this long after the last sound

//==============================================================================
// Kick: leg, boom and floor ripples
constexpr double legUpAfterSeconds   = 0.07;  // the leg rises again this long after a kick
constexpr double legDownAfterSeconds = 2.5;   // ... and rests this long after the last kick
constexpr float  legSeconds          = 0.12f; // time constant of the leg
constexpr float  legStep             = 0.01f; // smallest leg move worth a repaint
constexpr float  boomSeconds         = 0.09f; // decay of the kick boom
constexpr float  boomFloor           = 0.02f; // boom below this is gone; also its repaint step
constexpr float  rippleSeconds       = 0.6f;  // the ripples run this long

//==============================================================================
// Tom: bump and flash
constexpr float tomBumpSeconds = 0.1f;  // decay of the right tom's bump
constexpr float tomBumpFloor   = 0.05f; // bump below this is gone; also its repaint step
constexpr float flashHoldSeconds = 0.05f; // the flash shows whole this long
constexpr float flashFadeSeconds = 0.08f; // ... then fades over this
constexpr float flashStep      = 0.05f; // smallest flash change worth a repaint

//==============================================================================
// Cymbal swing
constexpr float  cymbalSeconds       = 0.35f; // decay of the swing
constexpr float  cymbalRestSwing     = 0.2f;  // a swing below this is at rest
constexpr double cymbalSwingsPerSecond = 9.0; // left-right swings a second

//==============================================================================
// Push: the hits press the castle and the figures down
constexpr float pushFullGrDb = 18.0f; // gain reduction that pushes hardest
constexpr float pushLeast    = 0.3f;  // push of a full hit without gain reduction ...
constexpr float pushFromGr   = 0.7f;  // ... plus this much more at full gain reduction
constexpr float pushSeconds  = 0.15f; // decay of the push
constexpr float pushFloor    = 0.03f; // push below this is none
constexpr float pushStep     = 0.02f; // smallest push change worth a repaint

//==============================================================================
// Stands: a damped spring of 3 Hz, damping ratio 0.25, and the shake marks
constexpr float springKick        = 6.0f;         // velocity a full hit gives the spring (degrees/s)
constexpr float springStiffness   = 355.30576f;   // (6 pi)^2: 3 Hz
constexpr float springDamping     = 9.424778f;    // 3 pi: damping ratio 0.25 at 3 Hz
constexpr float springStepSeconds = 1.0f / 60.0f; // longest integration step
constexpr float springRestDegrees = 0.01f;        // the spring rests below this angle ...
constexpr float springRestSpeed   = 0.05f;        // ... and this speed
constexpr float springStep        = 0.02f;        // smallest spring move worth a repaint
constexpr float standsLean        = 0.9f;         // share of the spring angle the stands lean by
constexpr float shakeSeconds      = 0.15f;        // decay of the shake marks
constexpr float shakeFloor        = 0.03f;        // shake below this is gone; also its repaint step

//==============================================================================
// Sweat drops: more often the harder the knob
constexpr float  sweatFromKnob           = 20.0f; // no drops below this knob value
constexpr float  sweatSlowestKnob        = 35.0f; // drops come slowest up to here ...
constexpr float  sweatFastestKnob        = 100.0f; // ... and fastest here
constexpr double sweatSlowestSeconds     = 3.0;   // interval of the slowest drops
constexpr double sweatIntervalSpan       = 2.1;   // the interval shortens this much over the knob's range
constexpr double sweatKnobSpan           = 65.0;  // that range: sweatFastestKnob - sweatSlowestKnob
constexpr double neverSeconds            = 1.0e6; // an interval that never passes
constexpr float  sweatPerSecond          = 2.0f;  // a drop runs 0.5 s

//==============================================================================
// Faces
constexpr double winceSeconds       = 0.14; // a wince lasts this long
constexpr double winceEverySeconds  = 1.2;  // at most one wince start this often
constexpr double blinkSeconds       = 0.13; // a blink lasts this long
constexpr double blinkGapSeconds    = 2.5;  // shortest playing time between blinks ...
constexpr double blinkGapSpread     = 4.0;  // ... plus up to this much more
constexpr float  blinkAllowed       = 0.5f; // a level's "blinkOK" value must be above this

//==============================================================================
// Lamp glow and hose
constexpr float glowDb         = 6.0f;   // gain reduction that lights the lamp to 1 - 1/e
constexpr float glowFloor      = 0.004f; // glow below this is dark
constexpr float glowStep       = 0.01f;  // smallest glow change worth a repaint
constexpr float hoseFromDbPerSecond = 25.0f; // air flows when the gain reduction falls faster than this ...
constexpr float hoseSpanDbPerSecond = 55.0f; // ... and flows fully this much faster
constexpr float hoseRiseSeconds = 0.05f; // time constant of air coming in
constexpr float hoseFallSeconds = 0.3f;  // time constant of air going out
constexpr float hoseFloor      = 0.02f;  // air below this, with nothing coming, is none
constexpr float hoseStep       = 0.03f;  // smallest hose change worth a repaint
constexpr float shortestDt     = 0.001f; // the fall rate never divides by less

//==============================================================================
// Shapes of the moving pictures
constexpr float rippleStartScale  = 0.75f;  // ripples start at this width ...
constexpr float rippleGrowth      = 0.45f;  // ... and widen by this much as they run
constexpr float rippleHeightBase  = 0.6f;   // their height scale is this ...
constexpr float rippleHeightShare = 0.4f;   // ... plus this share of their width scale
constexpr float rippleFadePower   = 1.5f;   // ripple opacity: (1 - phase) to this power
constexpr float sweatStartScale   = 0.9f;   // a drop starts at this size ...
constexpr float sweatGrowth       = 0.3f;   // ... grows by this much ...
constexpr float sweatRisePixels   = 5.0f;   // ... and rises this far, easing out
constexpr float sweatFadeInShare  = 0.1f;   // a drop fades in over this share of its run
constexpr float squashPerPush     = 0.012f; // the room squashes toward the floor by this share at full push
constexpr float tomBumpPixels     = 1.4f;   // the right tom jumps this far at full bump

//==============================================================================
// Repaint margins around marked areas (design pixels)
constexpr float figureMargin = 2.0f; // the figure, ripples, sweat and the dial
constexpr float standsMargin = 3.0f; // the stands
constexpr float blowerMargin = 1.0f; // lamp glow, hose and puff

} // namespace vesk::scene
// clang-format on
