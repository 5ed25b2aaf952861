// The audio thread running against everything else at once: the editor's
// tick taking the meters, the host and the editor's dial moving the parameter,
// the state being saved and loaded, and editors opening and closing. Built for
// the thread sanitizer too, which turns any unguarded sharing into a failure.
#include "plugin/VeskProcessor.h"
#include "tests/scene/EditorHarness.h"
#include "scene/VeskEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using vesk::test::runMessagesFor;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** A drum-like block stream: loud short hits over quiet noise, so that
        every band meter and the gain reduction move. */
void fillBlock (juce::AudioBuffer<float>& buffer, int blockIndex)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto t = blockIndex * buffer.getNumSamples() + i;
        const auto sinceHit = (double) (t % 12000) / sampleRate;
        const auto hit = std::exp (-sinceHit / 0.05) * (std::sin (2.0 * M_PI * 60.0 * sinceHit) + 0.3 * std::sin (2.0 * M_PI * 7000.0 * sinceHit));
        const auto hiss = 0.01 * std::sin (0.7 * t) * std::sin (0.013 * t);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, (float) (0.8 * hit + hiss));
    }
}

/** Runs the processor on a thread of its own as a host's audio thread
        would, about four times faster than real time, until stopped. */
class AudioThread
{
public:
    explicit AudioThread (VeskProcessor& p, std::function<void (int)> beforeBlock = {})
        : processor (p)
        , hostStep (std::move (beforeBlock))
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFiniteOutput { false };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; running; ++block)
        {
            if (hostStep)
                hostStep (block);

            fillBlock (buffer, block);

            if (block % 50 >= 45)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        nonFiniteOutput = true;

            blocks = block + 1;
            std::this_thread::sleep_for (std::chrono::microseconds (1300));
        }
    }

    VeskProcessor& processor;
    std::function<void (int)> hostStep;
    std::atomic<bool> running { true };
    std::thread thread;
};
}

TEST (Concurrency, MeterRoadLosesNoMaximumBetweenTakes)
{
    // The same blocks run once with nobody taking (the reference: the largest
    // value of each meter over the run) and once against a taker as fast as
    // it can go; the largest value the taker sees must be the same.
    constexpr int numBlocks = 600;

    struct Maxima
    {
        float gr = 0, low = 0, mid = 0, high = 0;
    };

    auto takeInto = [] (VeskProcessor& p, Maxima& m) {
        m.gr = std::max (m.gr, p.grMaxDb.exchange (0.0f));
        m.low = std::max (m.low, p.lowPeak.exchange (0.0f));
        m.mid = std::max (m.mid, p.midPeak.exchange (0.0f));
        m.high = std::max (m.high, p.highPeak.exchange (0.0f));
    };

    Maxima reference;
    {
        VeskProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            fillBlock (buffer, block);
            processor.processBlock (buffer, midi);
            takeInto (processor, reference);
        }
    }

    VeskProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    std::atomic<bool> done { false };
    Maxima taken;
    std::vector<int> counts;

    std::thread taker ([&] {
        while (! done)
        {
            takeInto (processor, taken);
            counts.push_back (processor.blockCount.load());
        }
    });

    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            fillBlock (buffer, block);
            processor.processBlock (buffer, midi);
        }
    }

    done = true;
    taker.join();
    takeInto (processor, taken);

    EXPECT_GT (reference.gr, 1.0f);
    EXPECT_EQ (taken.gr, reference.gr);
    EXPECT_EQ (taken.low, reference.low);
    EXPECT_EQ (taken.mid, reference.mid);
    EXPECT_EQ (taken.high, reference.high);
    EXPECT_TRUE (std::is_sorted (counts.begin(), counts.end()));
    EXPECT_EQ (processor.blockCount.load(), numBlocks);
}

TEST (Concurrency, ParameterMovedFromBothSidesWhileStateIsSavedAndLoaded)
{
    VeskProcessor processor;
    auto* knob = processor.parameterState.getParameter ("vesk");

    // The host automates from its audio thread (as LV2 and CLAP hosts do,
    // between blocks) and from a thread of its own; the editor's dial moves
    // through its attachment on the message thread.
    AudioThread audio (processor, [knob] (int block) {
        if (block % 7 == 0)
            knob->setValueNotifyingHost ((float) ((block * 37) % 100) / 100.0f);
    });

    std::atomic<bool> hostRunning { true };
    std::thread host ([&] {
        for (int i = 0; hostRunning; ++i)
        {
            knob->beginChangeGesture();
            knob->setValueNotifyingHost ((float) ((i * 13) % 100) / 100.0f);
            knob->endChangeGesture();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    juce::Slider dial;
    dial.setRange (0.0, 100.0);
    juce::SliderParameterAttachment attachment (*dynamic_cast<juce::RangedAudioParameter*> (knob), dial);

    for (int round = 0; round < 40; ++round)
    {
        dial.setValue (round * 2.5, juce::sendNotificationSync);
        runMessagesFor (10);

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    hostRunning = false;
    host.join();
    audio.stop();

    // Once everybody has stopped, the last word is the dial's.
    dial.setValue (61.5, juce::sendNotificationSync);
    runMessagesFor (20);
    EXPECT_FLOAT_EQ (processor.parameterState.getRawParameterValue ("vesk")->load(), 61.5f);
    EXPECT_GT (audio.blocks.load(), 50);
    EXPECT_FALSE (audio.nonFiniteOutput.load());
}

TEST (Concurrency, EditorsOpenAndCloseWhileAudioRuns)
{
    VeskProcessor processor;
    auto* knob = processor.parameterState.getParameter ("vesk");
    AudioThread audio (processor, [knob] (int block) {
        if (block % 11 == 0)
            knob->setValueNotifyingHost ((float) ((block * 29) % 100) / 100.0f);
    });

    for (int round = 0; round < 12; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<VeskEditor*> (editor.get()), nullptr);

        // It ticks, takes the meters and paints (the first paint also sets
        // the art decoding going) while the audio thread runs; some rounds
        // close it before the decoding is done.
        const auto blocksBefore = audio.blocks.load();

        for (int frame = 0; frame < 2 + round % 4; ++frame)
        {
            editor->createComponentSnapshot (editor->getLocalBounds());
            runMessagesFor (20 + 20 * (round % 3));
        }

        EXPECT_GT (audio.blocks.load(), blocksBefore);

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        runMessagesFor (5);
    }

    audio.stop();
    EXPECT_FALSE (audio.nonFiniteOutput.load());
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
