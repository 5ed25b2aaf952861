#pragma once

#include "editor-kit/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bk
{

// The kit's look: the palette written into the framework's colour ids, and
// knobs, buttons and toggles drawn from the editor's art (film strips or a
// rotated image) or, without art, as flat shapes in the palette. Every editor
// base owns one; every framework widget inside the editor inherits it.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getLabelFont (juce::Label& label) override;

    // The knob art is the skin item named by the slider's "bkKnobArt"
    // property ("knob" when absent).
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    // The owning editor's art view; null draws everything as vectors. Set
    // once by the owner before the look draws anything.
    Skin* skin = nullptr;
};

/** The colours of a vector knob's two arcs while it is enabled: the track
    over the whole travel and the value from the start to the pointer. */
struct KnobArcs
{
    juce::Colour track, value;
};

/** A knob drawn as flat shapes: the track arc, the value arc over it, a round
    body with its outline and a cream pointer, in the largest circle of area.
    A disabled knob draws both arcs in the palette's greys. */
void drawVectorKnob (juce::Graphics& g, juce::Rectangle<float> area, float position, float startAngle,
                     float endAngle, bool enabled, KnobArcs arcs);

} // namespace bk
