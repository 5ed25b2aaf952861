// The scene editor's structure: construction and the choice of look, the
// dial, layout, the ticker and the order of destruction.
#include "scene/VeskEditor.h"

#include "plugin/EditorFactory.h"
#include "scene/SceneTimings.h"

#include <BinaryData.h>
#include <PictureList.h>

#include <algorithm>

namespace
{
constexpr int sceneTicksPerSecond = 60;
constexpr int fallbackTicksPerSecond = 30;
// A scene that has shown nothing new for a second, with nothing playing,
// is looked at ten times a second until it moves again: the ticks
// between would find nothing to do.
constexpr int restingTicksPerSecond = 10;
constexpr int stillTicksBeforeResting = 60;
constexpr double shortestTickSeconds = 0.001;
constexpr double longestTickSeconds = 0.1;

// Dissolve noise: the seeds are "ROOM" and "HEAD" read as big-endian numbers.
constexpr int roomNoiseSeed = 0x524f4f4d;
constexpr int headNoiseSeed = 0x48454144;
constexpr int smallestMaskSide = 8;

const char* const knobHelp =
    "How hard the room is pushed. Low: held down, peaks caught. Middle: a heavy 20:1 with the fast "
    "attack. High: past the panel -- the room crushed on the hit and breathing back up after it. The "
    "loudness stays the same all the way round. Double-click to reset.";

const char* const dialHelpSuffix =
    " On the face it is the dial on the blower: drag up or down. The bouncy castle goes down as it goes up.";

// The mask side for a layout side: half the design size, at least 8.
int maskSide (float designSide)
{
    return juce::jmax (smallestMaskSide, juce::roundToInt (designSide * 0.5f));
}
}

bk::ArtSource VeskEditor::artSource()
{
    return { BinaryData::namedResourceList, BinaryData::namedResourceListSize, &BinaryData::getNamedResource };
}

juce::AudioProcessorEditor* createVeskEditor (VeskProcessor& processor)
{
    return new VeskEditor (processor);
}

VeskEditor::VeskEditor (VeskProcessor& p)
    : bk::EditorBase (p, artSource(), 560, 420)
    , processorRef (p)
    , knob (p.parameterState, VeskProcessor::parameterId, "Vesk")
{
    knob.slider.setHelpText (knobHelp);
    addAndMakeVisible (lamp);

    if (hasArt())
    {
        setUpDial();
    }
    else
    {
        knob.slider.setLookAndFeel (&slateLook);
        addAndMakeVisible (knob);
    }

    // Blocks processed before the editor existed are not new audio.
    lastBlockCount = (int) processorRef.blockCount.load();

    ticker.callback = [this] { tickAt (juce::Time::getMillisecondCounterHiRes()); };
    ticker.startTimerHz (hasArt() ? sceneTicksPerSecond : fallbackTicksPerSecond);

    setUpWindowSize();
}

VeskEditor::~VeskEditor()
{
    // The running decode finishes its picture; its hand-back finds the
    // editor gone.
    artPool.removeAllJobs (4000);
    ticker.stopTimer();

    knob.slider.setLookAndFeel (nullptr);
    dial.setLookAndFeel (nullptr);
}

bool VeskEditor::hasArt() const
{
    for (const auto& picture : vesk::resources::listedPictures)
    {
        if (! picture.scene)
            continue;

        const auto* item = skin.find (picture.stem);

        if (item == nullptr || item->maxScale < 1)
            return false;
    }

    // Level 35 has no room picture of its own: it shows the panel.
    return skin.panel != nullptr && skin.panel->maxScale >= 1;
}

void VeskEditor::setUpDial()
{
    dial.setLookAndFeel (&blank);
    dial.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    dial.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    dial.setTitle ("Vesk");
    dial.setDescription (knob.slider.getDescription());
    dial.setHelpText (knob.slider.getHelpText() + dialHelpSuffix);
    dial.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (auto* parameter = processorRef.parameterState.getParameter (VeskProcessor::parameterId))
    {
        dialAttachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, dial, nullptr);
        dial.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                        juce::ModifierKeys::altModifier);
    }

    addAndMakeVisible (dial);
    lamp.artMode = true;

    // A drag on a resting scene turns the dial from the first step on.
    dial.onValueChange = [this] { wakeTicker(); };

    // Start at the level and angle of the current value, without a dissolve.
    levelTarget = level = previousLevel = quantiseLevel (knobValue(), vesk::scene::middleLevel);
    dialAngle = dialAngleFor();

    const auto room = designRect ("room");
    const auto roomWidth = maskSide (room.getWidth()), roomHeight = maskSide (room.getHeight());
    makeNoiseImage (roomNoise, roomWidth, roomHeight, roomNoiseSeed, 5, 3);
    roomMask = juce::Image (juce::Image::SingleChannel, roomWidth, roomHeight, true);
    roomMaskInverse = juce::Image (juce::Image::SingleChannel, roomWidth, roomHeight, true);

    const auto head = designRect ("head");
    const auto headWidth = maskSide (head.getWidth()), headHeight = maskSide (head.getHeight());
    makeNoiseImage (headNoise, headWidth, headHeight, headNoiseSeed, 3, 2);
    headMask = juce::Image (juce::Image::SingleChannel, headWidth, headHeight, true);
    headMaskInverse = juce::Image (juce::Image::SingleChannel, headWidth, headHeight, true);
}

juce::AffineTransform VeskEditor::designToComponent() const
{
    const auto bounds = getArtBounds();
    return juce::AffineTransform::scale (getArtScale()).translated ((float) bounds.getX(), (float) bounds.getY());
}

juce::Rectangle<float> VeskEditor::designRect (const juce::String& name) const
{
    return skin.manifest.layoutRect (name, {});
}

void VeskEditor::layoutWidgets (juce::Rectangle<int>)
{
    // Positions come from the layout, not from the content rectangle.
    if (hasArt())
    {
        const auto toComponent = designToComponent();
        dial.setBounds (designRect ("dialHit").transformedBy (toComponent).getSmallestIntegerContainer());
        lamp.setBounds (designRect ("lampLit").transformedBy (toComponent).getSmallestIntegerContainer());
    }
    else
    {
        knob.setBounds (layoutToComponent ("knob", { 155.0f, 92.0f, 250.0f, 250.0f }));
        lamp.setBounds (layoutToComponent ("lamp", { 268.0f, 50.0f, 24.0f, 24.0f }));
        wallsRect = layoutToComponent ("walls", { 0.0f, 372.0f, 504.0f, 48.0f }).toFloat();
    }
}

bool VeskEditor::RoundDial::hitTest (int x, int y)
{
    const auto b = getLocalBounds().toFloat();

    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return false;

    const auto halfWidth = b.getWidth() / 2.0f, halfHeight = b.getHeight() / 2.0f;
    const auto nx = ((float) x + 0.5f - (b.getX() + halfWidth)) / halfWidth;
    const auto ny = ((float) y + 0.5f - (b.getY() + halfHeight)) / halfHeight;
    return nx * nx + ny * ny <= 1.0f;
}

float VeskEditor::elapsedSeconds (double nowMs, double lastMs, bool sceneLook)
{
    if (lastMs > 0.0)
        return (float) juce::jlimit (shortestTickSeconds, longestTickSeconds, (nowMs - lastMs) * 0.001);

    return 1.0f / (float) (sceneLook ? sceneTicksPerSecond : fallbackTicksPerSecond);
}

void VeskEditor::tickAt (double nowMs)
{
    const auto dt = elapsedSeconds (nowMs, lastTickMs, hasArt());
    lastTickMs = nowMs;
    repaintsAsked = 0;
    tick (dt);

    if (hasArt())
        paceTicker();
}

void VeskEditor::paceTicker()
{
    const auto still = repaintsAsked == 0 && grHeld == 0.0f
                       && sceneTime - lastSoundTime > vesk::scene::playingAfterSoundSeconds;
    stillTicks = still ? std::min (stillTicks + 1, stillTicksBeforeResting) : 0;

    const auto ticksPerSecond = stillTicks >= stillTicksBeforeResting ? restingTicksPerSecond : sceneTicksPerSecond;

    // A stopped ticker (the editor going, or a caller stepping it by hand)
    // stays stopped.
    if (ticker.isTimerRunning() && ticker.getTimerInterval() != 1000 / ticksPerSecond)
        ticker.startTimerHz (ticksPerSecond);
}

void VeskEditor::wakeTicker()
{
    stillTicks = 0;

    if (ticker.isTimerRunning() && ticker.getTimerInterval() != 1000 / sceneTicksPerSecond)
        ticker.startTimerHz (sceneTicksPerSecond);
}

void VeskEditor::tick (float dt)
{
    if (! hasArt())
    {
        tickFallback (dt);
        return;
    }

    animate (takeMeters (dt));
}
