/*
 * Exercises the plugin editor against a real processor: which look it takes from the art it finds,
 * where its widgets sit at each size, how the round dial takes the mouse, how the ticker measures
 * time and sets its pace, and how art and the art thread live across editors. Tests reach private
 * members through inside() and often step the ticker by hand with tickAt instead of waiting for
 * its timer. Each ArtWithGaps is scoped so that its edit reaches only the editor built inside it.
 */
#include "EditorHarness.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

using vesk::test::ArtWithGaps;

// Reads the parameter in its own units (the dial spans 0 to 100), not the normalised 0 to 1 value.
float knobValue (VeskProcessor& processor)
{
    return processor.parameterState.getRawParameterValue ("vesk")->load();
}

// Converts to the 0 to 1 range first, and notifies listeners, so attached widgets follow the
// change.
void setVesk (VeskProcessor& processor, float value)
{
    auto* parameter = processor.parameterState.getParameter ("vesk");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

//==============================================================================
// Which look an editor takes from the art it finds.

enum class Gap
{
    // The order must match gapNames in nameOf, which indexes by the enum's value.
    removed,
    empty,
    onlyScale1,
    onlyScale3
};

struct LookCase
{
    const char* stem;
    Gap gap;
    // Whether the editor is expected to show the scene with the dial rather than the fallback
    // knob.
    bool sceneLook;
};

class EditorLook : public ::testing::TestWithParam<LookCase>
{};

std::string nameOf (const LookCase& c)
{
    const char* const gapNames[] = { "Removed", "Empty", "OnlyAt1x", "OnlyAt3x" };
    return std::string (c.stem) + gapNames[(int) c.gap];
}

void PrintTo (const LookCase& c, std::ostream* os) { *os << nameOf (c); }

TEST (SceneLook, CompleteArtGivesTheSceneWithTheDialAndSixtyTicks)
{
    VeskProcessor processor;
    VeskEditor editor (processor);

    EXPECT_TRUE (editor.hasArt());
    EXPECT_TRUE (inside (editor).dial.isVisible());
    // In the scene look the dial sits on the editor while the fallback knob has no parent; the
    // lamp is on the editor in both looks.
    EXPECT_EQ (inside (editor).dial.getParentComponent(), &editor);
    EXPECT_EQ (inside (editor).knob.getParentComponent(), nullptr);
    EXPECT_EQ (inside (editor).lamp.getParentComponent(), &editor);
    EXPECT_TRUE (inside (editor).lamp.artMode);
    EXPECT_NE (inside (editor).dialAttachment, nullptr);
    EXPECT_EQ (&inside (editor).dial.getLookAndFeel(), &inside (editor).blank);
    EXPECT_TRUE (inside (editor).ticker.isTimerRunning());
    // 1000 / 60 is 16 ms in integer division, the ticker's full rate.
    EXPECT_EQ (inside (editor).ticker.getTimerInterval(), 1000 / 60);
    EXPECT_FALSE (editor.isTimerRunning()); // the base's own timer is not the ticker
    EXPECT_EQ (editor.getWidth(), 560);
    EXPECT_EQ (editor.getHeight(), 420);

    // The dial tells what it is and reads the parameter's range and value.
    EXPECT_EQ (inside (editor).dial.getTitle(), "Vesk");
    EXPECT_EQ (inside (editor).dial.getDescription(), "Vesk");
    EXPECT_TRUE (inside (editor).dial.getHelpText().startsWith (inside (editor).knob.slider.getHelpText() + " On the face"));
    EXPECT_TRUE (inside (editor).knob.slider.getHelpText().endsWith ("Double-click to reset."));
    EXPECT_EQ (inside (editor).dial.getMinimum(), 0.0);
    EXPECT_EQ (inside (editor).dial.getMaximum(), 100.0);
    // 35 is both the value the dial shows at first and the value it resets to.
    EXPECT_EQ (inside (editor).dial.getValue(), 35.0);

    // The dissolve noise is made once, at half the room and head sizes.
    EXPECT_EQ (inside (editor).roomNoise.getBounds(), juce::Rectangle<int> (0, 0, 280, 210));
    EXPECT_EQ (inside (editor).roomMask.getFormat(), juce::Image::SingleChannel);
    EXPECT_EQ (inside (editor).roomMaskInverse.getBounds(), inside (editor).roomNoise.getBounds());
    EXPECT_EQ (inside (editor).headNoise.getBounds(), juce::Rectangle<int> (0, 0, 48, 40));
    EXPECT_EQ (inside (editor).headMaskInverse.getBounds(), inside (editor).headNoise.getBounds());
}

TEST (SceneLook, TheProcessorOpensItResizableAtTheDesignSize)
{
    VeskProcessor processor;
    // createEditor hands over the editor; the unique_ptr deletes it when the test ends.
    std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditor());
    // dynamic_cast gives null unless the processor built a VeskEditor, which the next line
    // requires before anything is dereferenced.
    auto* editor = dynamic_cast<VeskEditor*> (opened.get());

    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&inside (*editor).processorRef, &processor);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 560, 420));
    EXPECT_TRUE (editor->isResizable());
    ASSERT_NE (editor->getConstrainer(), nullptr);
    EXPECT_EQ (editor->getConstrainer()->getMinimumWidth(), 560);
    EXPECT_EQ (editor->getConstrainer()->getMinimumHeight(), 420);
    EXPECT_EQ (editor->getConstrainer()->getMaximumWidth(), 6000);
    EXPECT_EQ (editor->getConstrainer()->getMaximumHeight(), 6000);
}

TEST (SceneLook, DialAndParameterFollowEachOther)
{
    VeskProcessor processor;
    VeskEditor editor (processor);

    setVesk (processor, 80.0f);
    EXPECT_EQ (inside (editor).dial.getValue(), 80.0);

    // sendNotificationSync makes the attachment push the value into the parameter before the check
    // runs.
    inside (editor).dial.setValue (12.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (knobValue (processor), 12.5f);
}

TEST (SceneLook, SceneStartsAtTheLevelOfTheParameterWithoutADissolve)
{
    VeskProcessor processor;
    setVesk (processor, 80.0f);
    VeskEditor editor (processor);

    // At 80 the scene already sits at level 4, previous level equal and blend at 1, so nothing
    // dissolves on opening; the angle works out as 45 × 2.2 − 21.98 = 77.02.
    EXPECT_EQ (inside (editor).levelTarget, 4);
    EXPECT_EQ (inside (editor).level, 4);
    EXPECT_EQ (inside (editor).previousLevel, 4);
    EXPECT_EQ (inside (editor).blend, 1.0f);
    EXPECT_FLOAT_EQ (inside (editor).dialAngle, (80.0f - 35.0f) * 2.2f - 21.98f);
}

TEST_P (EditorLook, OneMissingPictureDecidesTheLook)
{
    const auto& c = GetParam();
    VeskProcessor processor;
    std::unique_ptr<VeskEditor> editor;

    {
        // The edit lives only for this block and the editor is built inside it; once both this
        // object and the editor are gone, later editors read the intact art.
        ArtWithGaps art;

        switch (c.gap)
        {
            // clang-format off
            case Gap::removed:    art.remove (c.stem); break;
            case Gap::empty:      art.empty (c.stem); break;
            // clang-format on
            case Gap::onlyScale1:
                art.keepOnlyScale (c.stem, 1);
                break;
            case Gap::onlyScale3:
                art.keepOnlyScale (c.stem, 3);
                break;
        }

        editor = std::make_unique<VeskEditor> (processor);
    }

    EXPECT_EQ (editor->hasArt(), c.sceneLook);
    EXPECT_EQ (inside (*editor).dial.getParentComponent() != nullptr, c.sceneLook);
    EXPECT_EQ (inside (*editor).dialAttachment != nullptr, c.sceneLook);
    EXPECT_EQ (inside (*editor).knob.getParentComponent() != nullptr, ! c.sceneLook);
    EXPECT_EQ (inside (*editor).lamp.getParentComponent(), editor.get());
    EXPECT_EQ (inside (*editor).lamp.artMode, c.sceneLook);
    EXPECT_EQ (&inside (*editor).knob.slider.getLookAndFeel() == &inside (*editor).slateLook, ! c.sceneLook);
    // The fallback look ticks at 1000 / 30, which is 33 ms.
    EXPECT_EQ (inside (*editor).ticker.getTimerInterval(), c.sceneLook ? 1000 / 60 : 1000 / 30);
    EXPECT_EQ (inside (*editor).roomNoise.isValid(), c.sceneLook);
}

// Removing or emptying any of the first six pictures drops to the fallback look, while a picture
// kept at a single scale, or a removed logo, still gives the scene.
INSTANTIATE_TEST_SUITE_P (
    Pictures, EditorLook,
    ::testing::Values (LookCase { "room0", Gap::removed, false },
                       LookCase { "kickLeg", Gap::removed, false },
                       LookCase { "dial", Gap::removed, false },
                       LookCase { "panel", Gap::removed, false },
                       LookCase { "head35", Gap::empty, false },
                       LookCase { "panel", Gap::empty, false },
                       LookCase { "lampLit", Gap::onlyScale1, true },
                       LookCase { "panel", Gap::onlyScale3, true },
                       LookCase { "logo", Gap::removed, true }),
    [] (const auto& instance) { return nameOf (instance.param); });

//==============================================================================
// Where the widgets go.

struct BoundsCase
{
    // The editor size, and the dial and lamp bounds expected at it.
    int width, height;
    juce::Rectangle<int> dial, lamp;
};

std::string nameOf (const BoundsCase& c) { return std::to_string (c.width) + "x" + std::to_string (c.height); }

void PrintTo (const BoundsCase& c, std::ostream* os) { *os << nameOf (c); }

class SceneBounds : public ::testing::TestWithParam<BoundsCase>
{};

TEST_P (SceneBounds, DialAndLampCoverTheirPicturesAtEverySize)
{
    const auto& c = GetParam();
    VeskProcessor processor;
    VeskEditor editor (processor);
    editor.setSize (c.width, c.height);

    EXPECT_EQ (inside (editor).dial.getBounds(), c.dial);
    EXPECT_EQ (inside (editor).lamp.getBounds(), c.lamp);

    // Design pixels map through the art bounds: scale, then move.
    const auto art = editor.getArtBounds();
    // The design's bottom-right corner, 560 by 420, must land on the art bounds' bottom-right, so
    // designToComponent scales to the art and then moves to its position.
    const auto corner = juce::Point<float> (560.0f, 420.0f).transformedBy (editor.designToComponent());
    EXPECT_NEAR (corner.x, (float) art.getRight(), 0.01f);
    EXPECT_NEAR (corner.y, (float) art.getBottom(), 0.01f);
}

// At double size each bound doubles, give or take a pixel; 240 extra width shifts everything right
// by 120 and 180 extra height shifts it down by 90, so the art stays centred.
INSTANTIATE_TEST_SUITE_P (
    Sizes, SceneBounds,
    ::testing::Values (BoundsCase { 560, 420, { 7, 323, 58, 58 }, { 0, 276, 78, 81 } },
                       BoundsCase { 1120, 840, { 14, 646, 115, 115 }, { 0, 552, 156, 162 } },
                       BoundsCase { 800, 420, { 127, 323, 58, 58 }, { 120, 276, 78, 81 } },
                       BoundsCase { 560, 600, { 7, 413, 58, 58 }, { 0, 366, 78, 81 } }),
    [] (const auto& instance) { return nameOf (instance.param); });

TEST (FallbackBounds, KnobLampAndWallTakeTheirDefaultPlaces)
{
    VeskProcessor processor;
    std::unique_ptr<VeskEditor> editor;

    {
        ArtWithGaps art;
        // With flash removed the editor takes the fallback look, as the knob's bounds below show.
        art.remove ("flash");
        editor = std::make_unique<VeskEditor> (processor);
    }

    EXPECT_EQ (inside (*editor).knob.getBounds(), juce::Rectangle<int> (155, 92, 250, 250));
    EXPECT_EQ (inside (*editor).lamp.getBounds(), juce::Rectangle<int> (268, 50, 24, 24));
    EXPECT_EQ (inside (*editor).wallsRect, juce::Rectangle<float> (0, 372, 504, 48));
    // The dial is never laid out in the fallback look, so its bounds stay empty.
    EXPECT_TRUE (inside (*editor).dial.getBounds().isEmpty());

    // Every fallback rectangle doubles exactly, for example the knob from 155, 92 at 250 square to
    // 310, 184 at 500 square.
    editor->setSize (1120, 840);
    EXPECT_EQ (inside (*editor).knob.getBounds(), juce::Rectangle<int> (310, 184, 500, 500));
    EXPECT_EQ (inside (*editor).lamp.getBounds(), juce::Rectangle<int> (536, 100, 48, 48));
    EXPECT_EQ (inside (*editor).wallsRect, juce::Rectangle<float> (0, 744, 1008, 96));
}

//==============================================================================
// The dial under the mouse.

TEST (SceneDial, OnlyTheInscribedDiscTakesTheMouse)
{
    // A dial on its own, without an editor, so hitTest depends only on its own bounds.
    VeskEditor::RoundDial dial;
    dial.setBounds (0, 0, 58, 58);

    struct Point
    {
        int x, y;
        bool inside;
    };
    // The corners and (7, 7), about 31 pixels from the middle of the 58-pixel square, fall outside
    // the disc; (10, 10), about 27 away, and the edge midpoints fall inside.
    const Point points[] = {
        { 0, 0, false },
        { 57, 57, false },
        { 57, 0, false },
        { 7, 7, false },
        { 29, 29, true },
        { 0, 29, true },
        { 29, 0, true },
        { 57, 28, true },
        { 10, 10, true },
    };

    for (const auto& p : points)
        EXPECT_EQ (dial.hitTest (p.x, p.y), p.inside) << p.x << ", " << p.y;

    // With zero width there is no disc, so no point hits.
    dial.setBounds (0, 0, 0, 58);
    EXPECT_FALSE (dial.hitTest (0, 29));
}

TEST (SceneDial, ClicksOutsideTheDiscReachWhatLiesBelow)
{
    VeskProcessor processor;
    VeskEditor editor (processor);
    // getComponentAt returns nothing for an invisible component, so the editor is shown first.
    editor.setVisible (true);

    const auto dialBounds = inside (editor).dial.getBounds();
    EXPECT_EQ (editor.getComponentAt (dialBounds.getCentre()), &inside (editor).dial);
    // The top-left of the dial's bounds is outside its disc, so the lookup passes through to
    // whatever lies beneath.
    EXPECT_NE (editor.getComponentAt (dialBounds.getTopLeft()), &inside (editor).dial);
}

TEST (SceneDial, DoubleClickOrAltClickReturnsToThirtyFive)
{
    VeskProcessor processor;
    VeskEditor editor (processor);
    const auto centre = inside (editor).dial.getLocalBounds().getCentre().toFloat();

    setVesk (processor, 80.0f);
    ASSERT_EQ (inside (editor).dial.getValue(), 80.0);
    // The handlers are called directly with built events, without going through the desktop.
    inside (editor).dial.mouseDoubleClick (vesk::test::mouseEventAt (inside (editor).dial, centre, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (knobValue (processor), 35.0f);

    setVesk (processor, 12.5f);
    const auto altClick = vesk::test::mouseEventAt (
        inside (editor).dial, centre, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier), 1);
    inside (editor).dial.mouseDown (altClick);
    inside (editor).dial.mouseUp (altClick);
    EXPECT_EQ (knobValue (processor), 35.0f);

    // A plain click leaves the value alone.
    setVesk (processor, 60.0f);
    const auto click = vesk::test::mouseEventAt (inside (editor).dial, centre, juce::ModifierKeys::leftButtonModifier, 1);
    inside (editor).dial.mouseDown (click);
    inside (editor).dial.mouseUp (click);
    EXPECT_EQ (knobValue (processor), 60.0f);
}

//==============================================================================
// The ticker's clock.

struct ElapsedCase
{
    const char* name;
    double nowMs, lastMs;
    bool sceneLook;
    float seconds;
};

void PrintTo (const ElapsedCase& c, std::ostream* os) { *os << c.name; }

class TickerClock : public ::testing::TestWithParam<ElapsedCase>
{};

TEST_P (TickerClock, ElapsedTimeIsClamped)
{
    const auto& c = GetParam();
    EXPECT_FLOAT_EQ (VeskEditor::elapsedSeconds (c.nowMs, c.lastMs, c.sceneLook), c.seconds);
}

// Steps are clamped between 0.001 s and 0.1 s: a 2000 ms stall gives 0.1, a 0.2 ms gap and a clock
// going back both give 0.001, and 16.5 ms passes through as 0.0165; a lastMs of 0 counts as one
// frame at the look's rate.
INSTANTIATE_TEST_SUITE_P (
    Steps, TickerClock,
    ::testing::Values (ElapsedCase { "FirstSceneTick", 5000.0, 0.0, true, 1.0f / 60.0f },
                       ElapsedCase { "FirstFallbackTick", 5000.0, 0.0, false, 1.0f / 30.0f },
                       ElapsedCase { "Regular", 5016.5, 5000.0, true, 0.0165f },
                       ElapsedCase { "TwoSecondStall", 7000.0, 5000.0, true, 0.1f },
                       ElapsedCase { "TwoTicksAFifthOfAMillisecondApart", 5000.2, 5000.0, false, 0.001f },
                       ElapsedCase { "ClockGoingBack", 4000.0, 5000.0, true, 0.001f }),
    ByCaseName {});

TEST (TickerClock, EachStepRemembersItsClockReading)
{
    VeskProcessor processor;
    VeskEditor editor (processor);
    // With the timer stopped only the hand-driven ticks below move the scene clock, by exactly the
    // clamped steps.
    inside (editor).ticker.stopTimer();

    inside (editor).tickAt (1000.0);
    EXPECT_EQ (inside (editor).lastTickMs, 1000.0);
    EXPECT_NEAR (inside (editor).sceneTime, 1.0 / 60.0, 1.0e-6); // the scene clock counts the first tick as 1/60 s

    // 2000 ms after the last tick is a stall, so only 0.1 s is added.
    inside (editor).tickAt (3000.0);
    EXPECT_NEAR (inside (editor).sceneTime, 1.0 / 60.0 + 0.1, 1.0e-6);
}

TEST (TickerClock, TheTimerDrivesTheTick)
{
    VeskProcessor processor;
    VeskEditor editor (processor);

    // Dispatches real messages for up to three seconds until the timer's ticks have added more
    // than 0.05 s of scene time.
    EXPECT_TRUE (vesk::test::runMessagesUntil ([&] { return inside (editor).sceneTime > 0.05; }, 3000));
    EXPECT_GT (inside (editor).lastTickMs, 0.0);
}

TEST (TickerClock, BlocksBeforeTheEditorDoNotCountAsNewAudio)
{
    VeskProcessor processor;
    processor.blockCount = 1234;
    VeskEditor editor (processor);

    // The editor takes the count when it is built, so blocks run before it do not look new.
    EXPECT_EQ (inside (editor).lastBlockCount, 1234);
}

//==============================================================================
// Art shared between editors, the art thread and closing.

TEST (EditorArt, TwoEditorsShareOneArtStore)
{
    VeskProcessor processorA, processorB;
    auto first = std::make_unique<VeskEditor> (processorA);
    auto second = std::make_unique<VeskEditor> (processorB);

    // Both editors point at one store and panel from the shared cache, and a picture found through
    // an editor is the same object the cache returns.
    ASSERT_NE (first->skin.store, nullptr);
    EXPECT_EQ (first->skin.store, second->skin.store);
    EXPECT_EQ (first->skin.panel, second->skin.panel);
    EXPECT_EQ (bk::ArtStoreCache::getShared()->storeFor (VeskEditor::artSource()).find ("dial"),
               second->skin.find ("dial"));

    // The second editor keeps the art after the first has gone.
    first.reset();
    EXPECT_TRUE (second->hasArt());
    EXPECT_NE (second->skin.find ("room50"), nullptr);
}

TEST (EditorArt, AnOpenEditorHasItsArtThread)
{
    // No art thread from an earlier test may still be running, so this depends on earlier editors'
    // threads having retired.
    ASSERT_FALSE (vesk::test::threadNames().contains ("Vesk art"));

    {
        VeskProcessor processor;
        VeskEditor editor (processor);
        EXPECT_TRUE (vesk::test::threadNames().contains ("Vesk art"));
        EXPECT_EQ (inside (editor).artPool.getThreadName(), "Vesk art");
    }

    EXPECT_TRUE (vesk::test::threadRetires ("Vesk art"));
}

TEST (EditorArt, ClosingWhileDecodingWaitsForTheRunningPictureOnly)
{
    VeskProcessor processor;
    auto editor = std::make_unique<VeskEditor> (processor);
    // Closing follows warmArt (3) at once; destruction must finish within four seconds and the art
    // thread must then retire.
    inside (*editor).warmArt (3);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    editor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 4000.0);
    EXPECT_TRUE (vesk::test::threadRetires ("Vesk art"));

    // Hand-backs already posted find the editor gone.
    vesk::test::runMessagesFor (200);
}

//==============================================================================
// The ticker's pace: a scene with nothing to show is looked at less often.

struct PaceCase
{
    const char* name;
    int stillTicks; // silent blocks, each with a tick, first
    // Runs after the still ticks; any tick it takes comes 100 ms after the last.
    std::function<void (VeskEditor&, VeskProcessor&)> then;
    int intervalMs; // the ticker's interval afterwards
};

void PrintTo (const PaceCase& c, std::ostream* os) { *os << c.name; }

// One block with this low-band peak and gain reduction, then a tick a tenth
// of a second after the last, as a resting ticker takes it.
std::function<void (VeskEditor&, VeskProcessor&)> blockThenTick (float lowPeak, float grDb)
{
    // lowPeak is set here as a gain, not in decibels, and the block count rises so the editor sees
    // a new block.
    return [lowPeak, grDb] (VeskEditor& e, VeskProcessor& p) {
        p.lowPeak = lowPeak;
        p.grMaxDb = grDb;
        ++p.blockCount;
        inside (e).tickAt (inside (e).lastTickMs + 100.0);
    };
}

class TickerPace : public ::testing::TestWithParam<PaceCase>
{
protected:
    // One block from the audio thread (silence unless told) and one tick of
    // the ticker, 1/60 s after the previous one.
    void blockAndTick (float peakDb = -100.0f, float grDb = 0.0f)
    {
        // -100 dB is also the floor given to decibelsToGain, so the default peak becomes a gain of
        // 0.
        processor.lowPeak = juce::Decibels::decibelsToGain (peakDb, -100.0f);
        processor.grMaxDb = grDb;
        ++processor.blockCount;
        // Each tick lands 1000 / 60, about 16.67 ms, after the last, starting from 1000 ms.
        clockMs += 1000.0 / 60.0;
        inside (editor).tickAt (clockMs);
    }

    VeskProcessor processor;
    // Declared after the processor, so the editor is built after it and destroyed before it.
    VeskEditor editor { processor };
    double clockMs = 1000.0;
};

TEST_P (TickerPace, SlowsWhenTheSceneRestsAndWakesWhenItMoves)
{
    // The timer never fires here: the test steps the ticker itself.
    ASSERT_TRUE (inside (editor).ticker.isTimerRunning());

    for (int tick = 0; tick < GetParam().stillTicks; ++tick)
        blockAndTick();

    GetParam().then (editor, processor);
    EXPECT_EQ (inside (editor).ticker.getTimerInterval(), GetParam().intervalMs);
}

// 150 silent ticks span 2500 ms of ticker clock and drop the interval to 100 ms, while 30 span 500
// ms and keep 16 ms; a drum hit, gain reduction, a host knob change or a dial drag each bring it
// back to 16 ms, the drag with no tick at all.
INSTANTIATE_TEST_SUITE_P (
    Cases, TickerPace,
    ::testing::Values (
        PaceCase { "ASecondOfSilenceRests", 150, [] (VeskEditor&, VeskProcessor&) {}, 100 },
        PaceCase { "HalfASecondOfSilenceKeepsTheFullRate", 30, [] (VeskEditor&, VeskProcessor&) {}, 1000 / 60 },
        PaceCase { "ADrumHitWakesIt", 150, blockThenTick (0.5f, 0.0f), 1000 / 60 },
        PaceCase { "GainReductionWakesIt", 150, blockThenTick (0.01f, 6.0f), 1000 / 60 },
        PaceCase { "AKnobMoveFromTheHostWakesIt", 150,
                   [] (VeskEditor& e, VeskProcessor& p) {
                       // The host change needs a tick to be seen, taken 100 ms after the last as a
                       // resting ticker would.
                       setVesk (p, 90.0f);
                       inside (e).tickAt (inside (e).lastTickMs + 100.0);
                   },
                   1000 / 60 },
        PaceCase { "ADialDragWakesItBeforeTheNextTick", 150,
                   [] (VeskEditor& e, VeskProcessor&) { inside (e).dial.setValue (70.0, juce::sendNotificationSync); },
                   1000 / 60 }),
    ByCaseName {});

} // namespace
