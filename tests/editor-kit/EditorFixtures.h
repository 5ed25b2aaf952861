#pragma once

#include "ArtFixtures.h"

#include "editor-kit/EditorBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>
#include <vector>

namespace bk::test
{

// The least processor an editor can be made for.
class QuietProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "Quiet"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// An editor base opened up for inspection; it records what layoutWidgets gets.
class TestEditor : public EditorBase
{
public:
    using EditorBase::EditorBase;
    using EditorBase::aboutPanel;
    using EditorBase::badge;
    using EditorBase::designHeight;
    using EditorBase::designWidth;
    using EditorBase::lookAndFeel;
    using EditorBase::skin;

    void layoutWidgets (juce::Rectangle<int> contentBounds) override { laidOut.push_back (contentBounds); }

    std::vector<juce::Rectangle<int>> laidOut;
};

} // namespace bk::test

namespace juce
{
// Readable rectangles in test failures.
template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os) { *os << r.toString(); }
} // namespace juce
