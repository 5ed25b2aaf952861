#pragma once

#include "editor-kit/ArtButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace bk
{

// A row (or column) of art buttons in one radio group, one per value of a
// discrete parameter, bound to it both ways: the parameter lights its
// button, and a click sends that button's index as one complete gesture.
class ButtonGroup : public juce::Component
{
public:
    ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                 const juce::String& title);
    ~ButtonGroup() override;

    // Lights the button of the value rounded to the nearest index (halves to
    // even); a value with no button turns them all off.
    void updateToggleStates (float value);

    void setSkin (const Skin* skin);
    void setHelpText (const juce::String& text);

    // Stacks the buttons top to bottom whatever the group's shape.
    void setVertical (bool shouldBeVertical);

    void resized() override;

    // The radio-group id the next group takes; every group has its own.
    static std::atomic<int> nextRadioGroupId;

private:
    juce::RangedAudioParameter* parameter = nullptr; // not owned
    juce::OwnedArray<ArtButton> buttons;             // in the parameter's value order
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool vertical = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonGroup)
};

} // namespace bk
