#pragma once

#include "editor-kit/Skin.h"
#include "editor-kit/ValueWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace bk
{

// A captioned rotary knob bound to one parameter of a value-tree state.
// Plain, it shows its value in the slider's text box under the dial. Given
// knob art, the dial comes from the skin, the text box goes and a value
// window shows over the dial while the pointer is on the knob.
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
          const juce::String& labelText);
    ~Knob() override;

    // Points the knob at the editor's skin (which must outlive it) and names
    // the skin item that draws the dial; null or missing art: the plain knob.
    void setArt (const Skin* newSkin, const juce::String& artName);

    void setShowValueOnHover (bool show);
    void setLabelVisible (bool visible);

    // The skin is bound and holds the named knob picture.
    bool hasKnobArt() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

    juce::Slider slider; // the owning editor may set its help text and look directly

private:
    void updateValueWindow();
    void applySweep();

    juce::Label label;
    ValueWindow valueWindow { "Value" };
    const Skin* skin = nullptr; // not owned
    bool hoverEnabled = false;
    bool showValueOnHover = true;
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace bk
