#pragma once

#include "editor-kit/EditorBase.h"
#include "editor-kit/Knob.h"
#include "editor-kit/LookAndFeel.h"
#include "plugin/VeskProcessor.h"
#include "scene/ArtPool.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

/** The parts of a picture that hold anything, in its own pixels, and
    whether its outermost pixels are all transparent (VeskEditorScaledArt.cpp). */
struct VeskPictureContent
{
    std::vector<juce::Rectangle<float>> parts;
    bool clearRim = false;
};

/** A picture resampled on the art thread to the physical pixels it lands
    on (VeskEditorScaledArt.cpp): whole, or for drawSlid across only. */
struct VeskResampledPicture
{
    juce::Image image;       // invalid until the art thread hands it back
    juce::Point<int> origin; // physical pixel of the image's top left
    // drawSlid's rows resampled across, fineWidth pixels of fineChannels
    // channels each, unrounded: 256 times a level.
    std::shared_ptr<const std::vector<juce::uint16>> fineRows;
    int fineWidth = 0;
    int fineChannels = 4; // 3 for an opaque picture, in the byte order of an RGB pixel
    // Per fine row, the columns (from the rows' left) that hold anything
    // but transparent pixels; empty for an empty row.
    std::shared_ptr<const std::vector<juce::Range<int>>> fineSpans;
    // The physical pixels of image that hold anything, in bands.
    juce::RectangleList<int> shown;
    // Instead of fineRows when each column of the picture lands on a whole
    // physical column of its own: the picture itself, whose rows are the
    // renderer's samples across to the bit (fineRows over 256).
    juce::Image wholeRows;
};

/** Vesk's editor: the animated cartoon scene when the complete scene artwork
    is embedded (an invisible round dial over the blower's dial picture, an
    invisible gain-reduction lamp over the lamp picture, 60 ticks a second),
    or a plain slate knob, a painted lamp and a brick wall when it is not
    (30 ticks a second). The look is chosen once, at construction.

    The class is large by design and split by concern over several files:
    VeskEditor.cpp (construction, layout, the ticker), VeskEditorArtWarming.cpp,
    VeskEditorScaledArt.cpp, VeskEditorFadedArt.cpp, VeskEditorMeters.cpp, VeskEditorAnimation.cpp,
    VeskEditorPainting.cpp,
    VeskEditorMasks.cpp and VeskEditorFallback.cpp.

    Everything runs on the message thread except the art pool's decoding
    and scaling.
    The state is private; tests reach it through VeskEditorTestAccess
    (tests/scene/VeskEditorTestAccess.h). */
class VeskEditor : public bk::EditorBase
{
public:
    //==========================================================================
    // Nested types

    // The fallback knob's look: a slate vector knob (VeskEditorFallback.cpp).
    // Its skin stays null, so nothing is drawn from art.
    class SlateLook : public bk::LookAndFeel
    {
    public:
        ~SlateLook() override = default;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    };

    // The dial's look: draws nothing; the scene paints the dial picture.
    class Blank : public juce::LookAndFeel_V4
    {
    public:
        ~Blank() override = default;
        void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
    };

    // The gain-reduction lamp: painted in the fallback look; in the scene look
    // (artMode) it paints nothing and only tells the gain reduction to screen
    // readers (VeskEditorFallback.cpp).
    class GrLamp : public juce::Component
    {
    public:
        GrLamp();
        ~GrLamp() override = default;
        void paint (juce::Graphics&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        // level 0..1 is the glow; grDb the gain reduction the description tells.
        void setLevel (float newLevel, float grDb);

        bool artMode = false;
        float level = 0.0f;
        int shownDb = -1;
    };

    // The invisible dial of the scene look: only the disc inscribed in its
    // bounds takes the mouse.
    class RoundDial : public juce::Slider
    {
    public:
        ~RoundDial() override = default;
        bool hitTest (int x, int y) override;
    };

    // The animation timer; calls its callback when it holds one.
    class Timed : public juce::Timer
    {
    public:
        ~Timed() override = default;
        void timerCallback() override
        {
            if (callback)
                callback();
        }

        std::function<void()> callback;
    };

    // One band's onset tracker (VeskEditorMeters.cpp).
    struct OnsetState
    {
        float fastDb = -100.0f;
        float slowDb = -100.0f;
        double lastHitTime = -100.0;
    };

    // One band's result for one tick.
    struct OnsetResult
    {
        bool hit = false;
        bool accent = false;
        float strength = 0.0f;
        float rise = -100.0f;
    };

    // What the meter intake of one scene tick hands on to the animation.
    struct SceneFrame
    {
        float dt = 0.0f;
        bool blocksArrived = false;
        bool playing = false;
        float lowDb = -100.0f;
        float midDb = -100.0f;
        float highDb = -100.0f;
        float grHeldBefore = 0.0f;
        OnsetResult kick, tom, cymbal;
        bool anyHit = false;
        bool accentHit = false;
        float hitStrength = 0.0f;
    };

    // What one scene tick's steps found worth repainting beyond their own
    // areas: the figure, or the whole room.
    struct DirtyMarks
    {
        bool sceneDirty = false;
        bool roomDirty = false;
    };

    //==========================================================================
    // Constants

    // Level stops: parameter values of the six levels; index = level.
    static constexpr int stops[6] = { 0, 20, 35, 50, 75, 100 };

    // Scene angles are degrees, clockwise on screen; transforms take radians.
    static constexpr float degreesToRadians = 0.017453292f;
    // Hose opacity factor by level.
    static constexpr float hoseFactors[6] = { 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f };
    // Arms pictures by pose.
    static constexpr const char* armsNames[6] = { "armsHit", "armsTomUp", "armsTomMid",
                                                  "armsCymbalHit", "armsCymbalMid", "armsSilence" };
    // Cymbal pictures by pose: at rest, swung left, swung right.
    static constexpr const char* cymbalNames[3] = { "cymbal", "cymbalL", "cymbalR" };

    // Colours of the fallback look.
    static inline const juce::Colour slate { 0xff3a454e };      // knob track, dark lamp core, brick tint
    static inline const juce::Colour slateLight { 0xff6f8595 }; // knob value arc
    // clang-format off
    static inline const juce::Colour brick      { 0xff4d4f55 }; // brick base colour
    static inline const juce::Colour glow       { 0xffb8d2e4 }; // lamp halo and lit core
    static inline const juce::Colour mortar     { 0xff24221f }; // wall background
    // clang-format on

    // Brightness offsets of the bricks, picked by row and column.
    static constexpr float brickJitter[11] = { 0.0f, 0.06f, -0.05f, 0.1f, -0.02f, 0.04f,
                                               -0.08f, 0.07f, 0.02f, -0.04f, 0.09f };

    //==========================================================================
    // Structure and lifecycle (VeskEditor.cpp)

    explicit VeskEditor (VeskProcessor&);
    ~VeskEditor() override;

    // The embedded resource table as the art library reads it.
    static bk::ArtSource artSource();

    // The editor's view of the art (items, manifest, pixel scale).
    using bk::EditorBase::skin;

    void paint (juce::Graphics&) override; // VeskEditorPainting.cpp
    void layoutWidgets (juce::Rectangle<int> content) override;

    // The complete scene artwork is present: every scene picture and "panel".
    bool hasArt() const;
    // Design pixels to component pixels.
    juce::AffineTransform designToComponent() const;

    // One animation step of dt seconds: the scene tick or the fallback tick.
    void tick (float dt);
    // The clamped elapsed time of a step: 0.001 .. 0.1 s; the first step
    // (lastMs 0) counts one tick of the look's rate.
    static float elapsedSeconds (double nowMs, double lastMs, bool sceneLook);

    // The art scale 1..3 for a pixel scale (VeskEditorArtWarming.cpp).
    static int artScaleIndex (float pixelScale);

    // The level for a knob value, with hysteresis against the previous level
    // (VeskEditorAnimation.cpp).
    static int quantiseLevel (float value, int previous);
    // current moved toward target with time constant tau; snaps onto target
    // when within 0.001.
    static float approach (float current, float target, float dt, float tau);

    // Dissolve noise and its masks (VeskEditorMasks.cpp).
    static void makeNoiseImage (juce::Image& image, int width, int height, int seed, int baseCells, int octaves);
    static void buildDissolveMasks (const juce::Image& noise, juce::Image& mask, juce::Image* inverse, float blend);

    // The room picture of a level (VeskEditorPainting.cpp).
    static juce::String roomImageName (int levelIndex);
    // The fallback look's brick wall (VeskEditorFallback.cpp).
    static void drawWalls (juce::Graphics&, juce::Rectangle<float> area);

private:
    // The tests' one way to the state below.
    friend struct VeskEditorTestAccess;

    //==========================================================================
    // Structure (VeskEditor.cpp)

    // The scene look's dial, level state and dissolve noise; once, from the
    // constructor.
    void setUpDial();
    // A layout rectangle of the scene manifest; the zero rectangle when absent.
    juce::Rectangle<float> designRect (const juce::String& name) const;
    // The ticker's step at the clock reading nowMs: works out the elapsed
    // time since the previous step and runs tick.
    void tickAt (double nowMs);
    // After a scene tick: the ticker slows down once the scene has rested
    // for a while and speeds up again when it moves.
    void paceTicker();
    // Back to the full tick rate at once, as when the dial is dragged.
    void wakeTicker();
    // The parameter's current value.
    float knobValue() const;

    //==========================================================================
    // Art warming (VeskEditorArtWarming.cpp)

    void warmArt (int scale);

    //==========================================================================
    // Scaled pictures (VeskEditorScaledArt.cpp): a picture already resampled
    // to the physical pixels it lands on, made on the art thread and drawn
    // as a plain blit. It stands in for one exact placement of a picture:
    // the same resampling the plain draw does, done once instead of on every
    // paint.

    struct ScaledPicture : VeskResampledPicture
    {
        juce::AffineTransform toPhysical; // picture pixels to the component's physical pixels
        bool requested = false;
        std::uint32_t firstUse = 0, lastUse = 0;
    };

    // Draws the scaled picture of this resting placement of picture when
    // there is one, else asks the art thread for it and returns false: the
    // caller draws it the plain way meanwhile.
    bool drawScaled (juce::Graphics&, const juce::String& name, const juce::Image& picture,
                     juce::Rectangle<float> area, juce::AffineTransform toComponent);
    // Draws a picture that only moves or stretches up and down by filtering
    // its rows (resampled across once, on the art thread, unless it lands
    // at its own density) the way the renderer would and blitting the
    // result; false when the placement is not one of those or its rows are
    // not made yet.
    bool drawSlid (juce::Graphics&, const juce::String& name, const juce::Image& picture,
                   juce::Rectangle<float> area, juce::AffineTransform toComponent);
    // The kept placement of name, a new empty one if there is none; every
    // one is dropped first when the geometry changed.
    ScaledPicture& scaledPlacement (float physicalScale, const juce::String& name,
                                    const juce::AffineTransform& placement);
    // Asks the art thread once for a placement that has shown on a few
    // paints. acrossOnly: the rows resampled across (drawSlid), else the
    // whole picture through its placement (drawScaled).
    void requestScaled (const juce::String& name, const juce::Image& picture, ScaledPicture& entry,
                        bool acrossOnly);
    // Forgets every scaled picture; results still on their way are dropped.
    void dropScaledPictures();
    // Before a transformed draw of picture over area: narrows the clip to
    // the parts of the picture that hold anything, grown far enough that
    // every pixel it leaves out or covers only in part would have been
    // blended with a transparent sample (which leaves it as it was).
    void clipToContent (juce::Graphics&, const juce::String& name, const juce::Image& picture,
                        juce::Rectangle<float> area, juce::AffineTransform toComponent);
    // The picture stretched over area, taken to the component and on to
    // its physical pixels, as the plain draw places it.
    static juce::AffineTransform pictureToPhysical (const juce::Image& picture, juce::Rectangle<float> area,
                                                    const juce::AffineTransform& toComponent, float physicalScale);
    // The parts of picture that hold anything (worked out on first use),
    // or null when it lands too small for their margins (physical: picture
    // pixels to physical ones).
    const VeskPictureContent* contentOf (const juce::String& name, const juce::Image& picture,
                                         const juce::AffineTransform& physical);
    // Draws a turned picture by taking the renderer's own filtered samples
    // only along the lines where the parts of it that hold anything land,
    // into a scratch that is blitted through the same parts; false when it
    // cannot stand in for the plain draw (a picture whose edge pixels show,
    // or one drawn too small for the parts' margins).
    bool drawTurned (juce::Graphics&, const juce::String& name, const juce::Image& picture,
                     juce::Rectangle<float> area, juce::AffineTransform toComponent);
    // The scaled pictures and the plate are kept for one geometry: design
    // pixels to the component's physical pixels. A new one drops them.
    void keepGeometry (float physicalScale);
    // Blits the plate, drawRestingBase composited once into one opaque
    // picture of the component's physical pixels (made here on first use),
    // except over covered (physical pixels a later layer fills whole with
    // opaque ones); false when the scaled pictures are off.
    bool drawPlate (juce::Graphics&, juce::Rectangle<int> covered);
    // The physical pixels that drawArt of name over area moved by transform
    // fills whole with opaque pixels inside clip (component pixels): empty
    // unless it is an opaque picture that only moves and stretches.
    juce::Rectangle<int> opaqueCover (juce::Graphics&, const juce::String& name, juce::Rectangle<float> area,
                                      juce::AffineTransform transform, juce::Rectangle<int> clip) const;

    //==========================================================================
    // Meter intake and onsets (VeskEditorMeters.cpp)

    SceneFrame takeMeters (float dt);
    OnsetResult detectOnset (const SceneFrame& frame, OnsetState& state, float levelDb,
                             double minIntervalSeconds) const;

    //==========================================================================
    // Scene animation (VeskEditorAnimation.cpp): the second half of the scene
    // tick runs one step per animated element, then marks the figure or the
    // room. Each step sits below beside the members it moves.

    void animate (const SceneFrame& frame);
    void markFigure (DirtyMarks marks);
    float dialAngleFor() const;
    void addDirty (juce::Rectangle<float> designArea);
    juce::AffineTransform pushOffset (float pushAmount) const;
    juce::AffineTransform rippleTransform (float phase) const;
    juce::AffineTransform micTransform (int side, float springDegrees) const;
    juce::AffineTransform sweatTransform (float phase) const;
    float levelPoint (const juce::String& prefix) const;
    juce::Rectangle<float> micBounds (float springDegrees) const;

    //==========================================================================
    // Fallback look (VeskEditorFallback.cpp)

    void tickFallback (float dt);

    //==========================================================================
    // Painting (VeskEditorPainting.cpp)

    // A layer: the picture over area (design pixels) moved by transform. A
    // resting layer (any layer drawn without a transform is) will show in
    // this placement again, so its scaled picture is worth making.
    void drawArt (juce::Graphics&, const juce::String& name, juce::Rectangle<float> area,
                  juce::AffineTransform transform, float opacity, bool resting = false);
    // One picture stretched over area, which toComponent places in the
    // component; pixelScale picks the picture's density.
    void drawPicture (juce::Graphics&, const juce::String& name, juce::Rectangle<float> area,
                      juce::AffineTransform toComponent, float pixelScale, float opacity, bool resting);
    // The background under the scene: the backdrop, the panel and the lettering.
    void drawPanel (juce::Graphics&);
    // The panel with the settled room over it: what every paint starts with
    // while no dissolve runs.
    void drawRestingBase (juce::Graphics&);
    void drawThroughMask (juce::Graphics&, const juce::String& name, juce::Rectangle<float> area,
                          juce::Rectangle<float> maskArea, const juce::Image& mask,
                          juce::AffineTransform transform);
    void drawLevelPair (juce::Graphics&, const std::function<juce::String (int)>& nameForLevel,
                        juce::Rectangle<float> area, juce::Rectangle<float> maskArea,
                        const juce::Image& currentMask, const juce::Image& previousMask,
                        juce::AffineTransform transform);
    juce::AffineTransform kickLegTransform (float amount) const;
    juce::AffineTransform floorSquash (float pushAmount) const;
    juce::AffineTransform dialTransform (float angleDegrees) const;

    //==========================================================================
    // Members, in construction order. A value with a live twin is published:
    // painting reads it, the tick copies the live one into it with a repaint.

    VeskProcessor& processorRef;
    SlateLook slateLook;
    bk::Knob knob;
    GrLamp lamp;
    juce::Rectangle<float> wallsRect; // component pixels; the fallback look's wall
    float lampSmooth = 0.0f;          // fallback lamp level after smoothing
    int lastBlockCount = 0;           // processor block count at the previous tick
    Blank blank;
    RoundDial dial;
    std::unique_ptr<juce::SliderParameterAttachment> dialAttachment;

    // Scene clock and meter hold.
    int quietTicks = 1000;         // ticks in a row without a new audio block, up to 1000
    double sceneTime = 0.0;        // seconds of scene-look ticks
    double playTime = 0.0;         // seconds of scene-look ticks that were playing
    double lastSoundTime = -100.0; // sceneTime when some band was last above -60 dB
    float grNow = 0.0f;            // dB, taken at the last tick with blocks
    float grHeld = 0.0f;           // dB the scene shows; falls 40 dB/s

    // Dial.
    void stepDial();
    float dialAngle = 0.0f; // published, degrees

    // Level and dissolve: a change of level waits for a running dissolve.
    void stepLevel (float value, float dt, DirtyMarks&);
    int levelTarget = 2;
    int level = 2;         // published
    int previousLevel = 2; // published
    float blend = 1.0f;    // published; 1 = no dissolve running

    // Dissolve noise and masks.
    juce::Image roomNoise, roomMask, roomMaskInverse;
    juce::Image headNoise, headMask, headMaskInverse;

    // Onsets.
    OnsetState kickOnset, tomOnset, cymbalOnset;
    double lastKickTime = -100.0;
    bool alternateTick = false;

    // Arms: a hit pose, a follow-through, then ready or silence.
    void stepArms (const SceneFrame&, DirtyMarks&);
    float armsTimer = 1.0f;
    bool armsFromCymbal = false;
    int armsPose = 5; // published

    // Kick: the leg, the boom and the floor ripples.
    void stepKickLeg (const SceneFrame&, DirtyMarks&);
    float kickLegLive = 0.0f, kickLeg = 0.0f;
    void stepKickBoom (const SceneFrame&, DirtyMarks&);
    float kickBoomLive = 0.0f, kickBoom = 0.0f;
    void stepRipples (const SceneFrame&);
    float ripplePhaseLive = 1.0f, ripplePhase = 1.0f;

    // Toms: the right tom's bump and the flash.
    void stepTomBump (const SceneFrame&, DirtyMarks&);
    float tomBumpLive = 0.0f, tomBump = 0.0f;
    void stepFlash (const SceneFrame&, DirtyMarks&);
    float flashLive = 0.0f, flash = 0.0f;
    double lastTomTime = -100.0;

    // Cymbal swing.
    void stepCymbal (const SceneFrame&, DirtyMarks&);
    int cymbalPoseLive = 0, cymbalPose = 0;
    float cymbalSwing = 0.0f;
    double cymbalPhase = 0.0;

    // Push on the castle.
    void stepPush (const SceneFrame&, DirtyMarks&);
    float pushLive = 0.0f, push = 0.0f;

    // Microphone stands: spring and shake marks.
    void stepStands (const SceneFrame&);
    float micSpringLive = 0.0f, micSpring = 0.0f;
    float micSpringVelocity = 0.0f;
    float micShakeLive = 0.0f, micShake = 0.0f;

    // Sweat drops.
    void stepSweat (const SceneFrame&, float value, DirtyMarks&);
    float sweatPhaseLive = 1.0f, sweatPhase = 1.0f;
    double lastSweatTime = -100.0;

    // The blower: lamp glow and hose.
    void stepLampGlow();
    float lampGlowLive = 0.0f, lampGlow = 0.0f;
    void stepHose (const SceneFrame&);
    float hoseLive = 0.0f, hose = 0.0f;

    // Faces: wince and blinks.
    void stepFaces (const SceneFrame&, DirtyMarks&);
    double winceUntil = -1.0;
    bool wince = false;       // published
    double nextBlinkAt = 3.0; // seconds of playTime
    double blinkUntil = -1.0;
    bool blinking = false;                   // published
    juce::Random blinkRandom { 0x5665736b }; // "Vesk"

    //--------------------------------------------------------------------------
    // Added by the animation and painting code (keep additions in this block)
    //--------------------------------------------------------------------------

    double lastTickMs = 0.0;                        // clock reading of the previous ticker step
    int repaintsAsked = 0;                          // repaints the current ticker step asked for
    int stillTicks = 0;                             // scene ticks in a row with nothing to show, up to the resting count
    std::map<juce::String, juce::Image> warmImages; // decoded pictures of warmScale
    int warmScale = 0;                              // art scale of warmImages; 0 = none yet
    // Scaled pictures by name, a few placements each, for one geometry.
    std::map<juce::String, std::vector<ScaledPicture>> scaledPictures;
    juce::AffineTransform scaledGeometry;                                                   // design to physical pixels the pictures were scaled for
    std::shared_ptr<std::atomic<int>> scaledEpoch = std::make_shared<std::atomic<int>> (0); // bumped on a drop
    int scaledPending = 0;                                                                  // scalings requested and not yet handed back
    juce::Image slideScratch;                                                               // rows of a slid picture, reused from paint to paint
    juce::Image opaqueSlideScratch;                                                         // the same for an opaque picture's rows
    std::map<juce::String, VeskPictureContent> pictureContents;                             // per picture of warmScale by name; another density's by name and width
    juce::Image turnScratch;                                                                // lines of a turned picture, reused from paint to paint
    juce::Image plate;                                                                      // drawRestingBase at physical pixels; invalid until first used
    int plateLevel = -1;                                                                    // the level whose room the plate shows
    std::uint32_t paintCount = 0;
    bool useScaledPictures = true;  // false: every picture drawn the plain way
    ArtPool artPool { "Vesk art" }; // one worker thread for art decoding and scaling
    Timed ticker;

    //--------------------------------------------------------------------------
    // Faded pictures (VeskEditorFadedArt.cpp)

    // Draws a picture that stands upright, grown or shrunk, at any strength,
    // by taking the renderer's own filtered samples only over the parts of
    // it that hold anything, into a scratch blitted through those parts;
    // false when it cannot stand in for the plain draw (a turned picture,
    // one whose edge pixels show, or one drawn too small for the parts'
    // margins).
    bool drawFaded (juce::Graphics&, const juce::String& name, const juce::Image& picture,
                    juce::Rectangle<float> area, juce::AffineTransform toComponent);

    // Where the renderer's filter reads along one axis, pixel by pixel: the
    // lower of the two picture pixels it mixes (-1 where it would read the
    // picture's outermost ones) and the upper one's weight, 0..255.
    struct FilterTaps
    {
        std::vector<int> low;
        std::vector<juce::uint32> weight;
    };

    FilterTaps fadedColumns, fadedRows; // of the faded picture being drawn, reused from paint to paint
    juce::Image fadedScratch;           // its sampled lines, reused from paint to paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskEditor)
};
