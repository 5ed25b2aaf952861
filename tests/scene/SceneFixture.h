#pragma once

#include "scene/VeskEditor.h"
#include "tests/scene/MeterBlock.h"
#include "tests/scene/RepaintRecorder.h"
#include "tests/scene/VeskEditorTestAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vesk::test
{

// A scene editor on a processor that never runs: tests play the audio thread
// by writing the meter values and counting blocks, and play the ticker by
// calling tick with the elapsed time they choose.
class SceneTest : public ::testing::Test
{
protected:
    static constexpr float tickSeconds = 1.0f / 60.0f;

    void SetUp() override { freshEditor(); }

    void TearDown() override { editor.reset(); }

    // A new editor on the same processor, as when the window is reopened.
    void freshEditor()
    {
        editor.reset();
        editor = std::make_unique<VeskEditor> (processor);
        ASSERT_TRUE (editor->hasArt());
        editor->setVisible (true);
        recorder = new RepaintRecorder();
        editor->setCachedComponentImage (recorder);
    }

    // One audio block whose band peaks and gain reduction the next tick takes.
    void block (float lowDb, float midDb = -100.0f, float highDb = -100.0f, float grDb = 0.0f)
    {
        meterBlock (processor, lowDb, midDb, highDb, grDb);
    }

    // Runs the scene tick's intake and animation; returns what the intake saw.
    VeskEditor::SceneFrame step (float dt = tickSeconds)
    {
        const auto frame = inside (*editor).takeMeters (dt);
        inside (*editor).animate (frame);
        return frame;
    }

    // A block and a tick, as when audio runs with blocks shorter than a tick.
    VeskEditor::SceneFrame playTick (float lowDb, float midDb = -100.0f, float highDb = -100.0f,
                                     float grDb = 0.0f, float dt = tickSeconds)
    {
        block (lowDb, midDb, highDb, grDb);
        return step (dt);
    }

    void setKnob (float value)
    {
        auto* parameter = processor.parameterState.getParameter ("vesk");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The scene as a full repaint draws it.
    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paint (g);
        return image;
    }

    VeskProcessor processor;
    std::unique_ptr<VeskEditor> editor;
    RepaintRecorder* recorder = nullptr; // owned by the editor
};

} // namespace vesk::test
