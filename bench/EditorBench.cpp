// How long the scene editor takes to paint one frame into an image, at the
// design size, at two and three times it and at a width in between (a
// window of twice the design size with its title bar inside): a full frame (a kick with the
// castle pushed) and a partial frame after a tom hit, painted inside the
// areas that tick asked to repaint; and the mean paint of a tick while a
// beat plays, as a playing window paints.
//
//   xvfb-run -a build-bench/bench/VeskEditorBench
#include "scene/VeskEditor.h"
#include "tests/scene/MeterBlock.h"
#include "tests/scene/RepaintRecorder.h"
#include "tests/scene/VeskEditorTestAccess.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr int designWidth = 560, designHeight = 420;
constexpr float tickSeconds = 1.0f / 60.0f;

// The areas a tick asked to repaint, as the window would repaint them.
juce::RectangleList<int> requested (const vesk::test::RepaintRecorder& recorder, const juce::Component& editor)
{
    if (recorder.everything)
        return editor.getLocalBounds();

    juce::RectangleList<int> areas;

    for (const auto& area : recorder.areas)
        areas.add (area);

    return areas;
}

// Runs the message loop until the art worker has handed back every
// picture the editor asked for (at most 30 s).
template <typename Condition>
void runMessagesUntil (Condition done)
{
    const auto giveUpAt = juce::Time::getMillisecondCounterHiRes() + 30000.0;

    while (! done() && juce::Time::getMillisecondCounterHiRes() < giveUpAt)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

struct Scene
{
    // plain: every picture resampled on every paint, as without the
    // scaled pictures.
    Scene (int width, bool plain)
    {
        VeskEditorTestAccess (editor).useScaledPictures = ! plain;
        // The bench plays the ticker itself.
        VeskEditorTestAccess (editor).ticker.stopTimer();
        editor.setVisible (true);
        editor.setSize (width, width * designHeight / designWidth);
        image = juce::Image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        paintInto (editor.getLocalBounds());
        runMessagesUntil ([this] { return VeskEditorTestAccess (editor).warmImages.size() >= 44; });
    }

    // One audio block with these band peaks and gain reduction, then a tick.
    void play (float lowDb, float midDb, float highDb, float grDb)
    {
        vesk::test::meterBlock (processor, lowDb, midDb, highDb, grDb);
        editor.tick (tickSeconds);
    }

    void paintInto (const juce::RectangleList<int>& areas)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (areas);
        editor.paintEntireComponent (g, true);
    }

    VeskProcessor processor;
    VeskEditor editor { processor };
    juce::Image image;
};

// A few bars of a steady beat, then quiet, each tick painted where it asked
// and the art thread's pictures taken in between, as a window would: the
// pictures of resting layers are scaled, those of moving ones are not.
void playABeatAndRest (Scene& scene)
{
    auto* recorder = new vesk::test::RepaintRecorder();
    scene.editor.setCachedComponentImage (recorder);

    for (int i = 0; i < 240; ++i)
    {
        if (i < 160)
            scene.play (i % 16 == 0 ? -6.0f : -45.0f, i % 16 == 8 ? -8.0f : -45.0f, i % 4 == 2 ? -12.0f : -50.0f,
                        i % 16 == 0 ? 9.0f : 2.0f);
        else
            scene.play (-45.0f, -45.0f, -50.0f, 0.0f);

        scene.paintInto (requested (*recorder, scene.editor));
        recorder->clear();
        runMessagesUntil ([&] { return VeskEditorTestAccess (scene.editor).scaledPending == 0; });
    }

    scene.editor.setCachedComponentImage (nullptr);
}

// Every hit pushes the castle, and a pushed castle repaints the whole room:
// the full frame of a loud kick with deep gain reduction.
void fullFrame (benchmark::State& state)
{
    Scene scene ((int) state.range (0), state.range (1) != 0);
    playABeatAndRest (scene);
    scene.play (-3.0f, -45.0f, -50.0f, 18.0f);
    const juce::RectangleList<int> everything (scene.editor.getLocalBounds());

    for (auto _ : state)
        scene.paintInto (everything);
}

// Once the castle has settled after a tom hit, the hit's own layers (the
// arms, the flash) still move: the first frame after it that repaints less
// than the whole editor.
void partialFrame (benchmark::State& state)
{
    Scene scene ((int) state.range (0), state.range (1) != 0);
    playABeatAndRest (scene);
    scene.play (-45.0f, -8.0f, -50.0f, 0.0f);
    scene.paintInto (juce::RectangleList<int> (scene.editor.getLocalBounds()));

    auto* recorder = new vesk::test::RepaintRecorder();
    scene.editor.setCachedComponentImage (recorder);
    juce::RectangleList<int> areas;

    for (int i = 0; i < 60 && areas.isEmpty(); ++i)
    {
        recorder->clear();
        scene.play (-45.0f, -45.0f, -50.0f, 0.0f);

        const auto asked = requested (*recorder, scene.editor);

        if (! asked.containsRectangle (scene.editor.getLocalBounds()))
            areas = asked;
    }

    scene.editor.setCachedComponentImage (nullptr);
    state.counters["pixels"] = (double) areas.getBounds().getWidth() * (double) areas.getBounds().getHeight();

    for (auto _ : state)
        scene.paintInto (areas);
}

// A beat playing on: kicks, toms and a cymbal on their own steps, the gain
// reduction swelling and falling over four bars, each tick painted where
// it asked, the art thread's pictures taken in between as a window takes
// them. The time is the paints' alone, averaged over every tick (a tick
// that asks for nothing costs nothing), so the mix of full frames, pushed
// castles, growing ripples and fading layers is the one a playing window
// sees.
void playingFrames (benchmark::State& state)
{
    Scene scene ((int) state.range (0), state.range (1) != 0);
    playABeatAndRest (scene);

    auto* recorder = new vesk::test::RepaintRecorder();
    scene.editor.setCachedComponentImage (recorder);
    int step = 0;

    for (auto _ : state)
    {
        const auto beat = step % 16;
        const auto swell = 0.5f - 0.5f * std::cos ((float) (step % 256) * juce::MathConstants<float>::twoPi / 256.0f);
        ++step;

        recorder->clear();
        scene.play (beat == 0 || beat == 10 ? -6.0f : -45.0f, beat == 4 || beat == 12 ? -8.0f : -45.0f,
                    beat % 2 == 0 ? -12.0f : -50.0f, (beat == 0 ? 6.0f : 1.0f) + 8.0f * swell);

        const auto areas = requested (*recorder, scene.editor);
        const auto start = std::chrono::steady_clock::now();

        if (! areas.isEmpty())
            scene.paintInto (areas);

        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        runMessagesUntil ([&] { return VeskEditorTestAccess (scene.editor).scaledPending == 0; });
    }

    scene.editor.setCachedComponentImage (nullptr);
}

// Arguments: the editor's width, then 1 for the plain draw.
BENCHMARK (fullFrame)
    ->ArgsProduct ({ { 560, 1120, 1680, 1092 }, { 0, 1 } })
    ->ArgNames ({ "width", "plain" })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (partialFrame)
    ->ArgsProduct ({ { 560, 1120, 1680, 1092 }, { 0, 1 } })
    ->ArgNames ({ "width", "plain" })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (playingFrames)
    ->ArgsProduct ({ { 560, 1120, 1680, 1092 }, { 0, 1 } })
    ->ArgNames ({ "width", "plain" })
    ->UseManualTime()
    ->Iterations (1024)
    ->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
