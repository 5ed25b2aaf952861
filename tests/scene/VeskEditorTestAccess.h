/*
 * Gives the scene tests named handles on a VeskEditor's internals. Each reference member is bound
 * at construction to the matching member of the editor, so reading it shows the editor's live
 * value and writing it changes the editor. The step methods forward straight to the editor's own
 * steps. This lets a test run the meter intake, animation, onset detection and art warming one at
 * a time instead of through the ticker. The fixture's step, for example, calls takeMeters and then
 * animate.
 */
#pragma once

#include "scene/VeskEditor.h"

// The tests' one way into an editor's private state: references to the
// members they set up or watch, and the private steps they drive one by one.
// Made on the spot from an editor and used while that editor lives.
struct VeskEditorTestAccess
{
    explicit VeskEditorTestAccess (VeskEditor& e)
        : editor (e)
    {}

    // Must stay declared before every other member. Members initialize in declaration order and
    // each default initializer below reads this reference, so moving it lower would bind the rest
    // through a reference not yet set.
    VeskEditor& editor;

    // Widgets and their looks.
    VeskEditor::RoundDial& dial = editor.dial;
    bk::Knob& knob = editor.knob;
    VeskEditor::GrLamp& lamp = editor.lamp;
    VeskEditor::Blank& blank = editor.blank;
    VeskEditor::SlateLook& slateLook = editor.slateLook;
    std::unique_ptr<juce::SliderParameterAttachment>& dialAttachment = editor.dialAttachment;
    VeskProcessor& processorRef = editor.processorRef;
    juce::Rectangle<float>& wallsRect = editor.wallsRect;
    VeskEditor::Timed& ticker = editor.ticker;
    ArtPool& artPool = editor.artPool;

    // Ticks and meters.
    double& lastTickMs = editor.lastTickMs;
    int& stillTicks = editor.stillTicks;
    int& lastBlockCount = editor.lastBlockCount;
    float& lampSmooth = editor.lampSmooth;
    int& quietTicks = editor.quietTicks;
    double& sceneTime = editor.sceneTime;
    double& lastSoundTime = editor.lastSoundTime;
    float& grNow = editor.grNow;
    float& grHeld = editor.grHeld;
    VeskEditor::OnsetState& kickOnset = editor.kickOnset;
    VeskEditor::OnsetState& tomOnset = editor.tomOnset;
    VeskEditor::OnsetState& cymbalOnset = editor.cymbalOnset;
    double& lastKickTime = editor.lastKickTime;

    // Levels, dial and dissolve.
    int& levelTarget = editor.levelTarget;
    int& level = editor.level;
    int& previousLevel = editor.previousLevel;
    float& blend = editor.blend;
    float& dialAngle = editor.dialAngle;
    juce::Image& roomNoise = editor.roomNoise;
    juce::Image& roomMask = editor.roomMask;
    juce::Image& roomMaskInverse = editor.roomMaskInverse;
    juce::Image& headNoise = editor.headNoise;
    juce::Image& headMaskInverse = editor.headMaskInverse;

    // Animated values.
    int& armsPose = editor.armsPose;
    float& kickLegLive = editor.kickLegLive;
    float& kickLeg = editor.kickLeg;
    float& kickBoom = editor.kickBoom;
    float& ripplePhase = editor.ripplePhase;
    float& tomBump = editor.tomBump;
    float& flash = editor.flash;
    int& cymbalPose = editor.cymbalPose;
    float& push = editor.push;
    float& micSpringLive = editor.micSpringLive;
    float& micSpring = editor.micSpring;
    float& micShake = editor.micShake;
    float& sweatPhase = editor.sweatPhase;
    double& lastSweatTime = editor.lastSweatTime;
    float& lampGlow = editor.lampGlow;
    float& hoseLive = editor.hoseLive;
    float& hose = editor.hose;
    bool& wince = editor.wince;
    bool& blinking = editor.blinking;

    // Art warming.
    std::map<juce::String, juce::Image>& warmImages = editor.warmImages;
    int& warmScale = editor.warmScale;
    bool& useScaledPictures = editor.useScaledPictures;
    int& scaledPending = editor.scaledPending;
    std::map<juce::String, std::vector<VeskEditor::ScaledPicture>>& scaledPictures = editor.scaledPictures;
    juce::Image& plate = editor.plate;

    // Steps.
    void tickAt (double nowMs) { editor.tickAt (nowMs); }
    void warmArt (int scale) { editor.warmArt (scale); }
    VeskEditor::SceneFrame takeMeters (float dt) { return editor.takeMeters (dt); }
    void animate (const VeskEditor::SceneFrame& frame) { editor.animate (frame); }
    // Inside this const method the editor member is still a plain non-const reference, so the call
    // reaches the editor unchanged. Only the OnsetState passed in is updated as onset memory, so a
    // test may hand it a standalone state instead of one of the editor's three.
    VeskEditor::OnsetResult detectOnset (const VeskEditor::SceneFrame& frame, VeskEditor::OnsetState& state,
                                         float levelDb, double minIntervalSeconds) const
    {
        return editor.detectOnset (frame, state, levelDb, minIntervalSeconds);
    }
    void addDirty (juce::Rectangle<float> designArea) { editor.addDirty (designArea); }
    juce::Rectangle<float> designRect (const juce::String& name) const { return editor.designRect (name); }
    juce::AffineTransform dialTransform (float angleDegrees) const { return editor.dialTransform (angleDegrees); }
};

// The returned handle's references point at this editor, so it is valid only while that editor
// lives. After the fixture's freshEditor replaces the editor, a new handle must be made.
inline VeskEditorTestAccess inside (VeskEditor& editor)
{
    return VeskEditorTestAccess (editor);
}
