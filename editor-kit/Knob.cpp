#include "editor-kit/Knob.h"

#include "editor-kit/Fonts.h"

#include <cmath>
#include <tuple>

namespace bk
{

namespace
{
    const juce::Identifier knobArtProperty { "bkKnobArt" };

    constexpr float radiansPerTurn = 6.2831855f;

    // Starts further below zero than this are brought into the first turn in
    // one step: adding turn after turn would take ages there, and never end
    // once a float's step is wider than a turn.
    constexpr float turnByTurnLimit = 1000.0f * radiansPerTurn;

    // Moves a sweep whose start is below zero up by whole turns until the
    // start is at or above zero. Near zero this adds a turn at a time, so
    // ordinary sweeps land on exactly the same floats as always.
    void liftIntoFirstTurn (float& start, float& end)
    {
        if (! (start < 0.0f))
            return;

        if (start >= -turnByTurnLimit)
        {
            while (start < 0.0f)
            {
                start += radiansPerTurn;
                end += radiansPerTurn;
            }

            return;
        }

        const auto span = (double) end - (double) start;
        auto lifted = std::fmod ((double) start, (double) radiansPerTurn);

        if (lifted < 0.0)
            lifted += (double) radiansPerTurn;

        start = (float) lifted;
        end = (float) (lifted + span);
    }

    void setTextBoxBelow (juce::Slider& slider)
    {
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 18);
    }
}

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
            const juce::String& labelText)
    : attachment (state, parameterID, slider)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxBelow (slider);
    slider.setTitle (labelText);
    slider.setDescription (labelText);
    addAndMakeVisible (slider);

    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (plainFont (14.0f));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    valueWindow.setTitle (labelText);
    valueWindow.setInterceptsMouseClicks (false, false);
    valueWindow.setVisible (false);
    addChildComponent (valueWindow);

    // Entries and exits on the dial and its text box come to the knob.
    slider.addMouseListener (this, true);
    slider.onValueChange = [this] { updateValueWindow(); };
}

Knob::~Knob() = default;

void Knob::setArt (const Skin* newSkin, const juce::String& artName)
{
    skin = newSkin;
    slider.getProperties().set (knobArtProperty, artName);
    valueWindow.skin = newSkin;
    valueWindow.repaint();

    if (hasKnobArt())
    {
        // Panel art carries its own lettering.
        label.setVisible (skin->panel == nullptr || skin->panel->maxScale <= 0);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        hoverEnabled = showValueOnHover;
        applySweep();
    }
    else
    {
        label.setVisible (true);
        setTextBoxBelow (slider);
        hoverEnabled = false;
        valueWindow.setVisible (false);
    }

    resized();
    repaint();
}

void Knob::applySweep()
{
    const auto current = slider.getRotaryParameters();
    const std::pair<float, float> fallback { current.startAngleRadians,
                                             juce::jmax (current.startAngleRadians, current.endAngleRadians) };

    auto [start, end] = skin->manifest.knobAngles (fallback);

    // A manifest angle beyond what a float holds, or a sweep of more than a
    // turn (no knob turns that far, and the vector arc would never end),
    // leaves the current sweep.
    if (! std::isfinite (start) || ! std::isfinite (end) || (double) end - (double) start > (double) radiansPerTurn)
        std::tie (start, end) = fallback;

    liftIntoFirstTurn (start, end);

    if (start < end)
        slider.setRotaryParameters (start, end, true);
}

void Knob::setShowValueOnHover (bool show)
{
    showValueOnHover = show;

    if (show && hasKnobArt())
    {
        hoverEnabled = true;
        return;
    }

    hoverEnabled = false;
    valueWindow.setVisible (false);
}

void Knob::setLabelVisible (bool visible)
{
    label.setVisible (visible);
    resized();
}

bool Knob::hasKnobArt() const
{
    if (skin == nullptr || skin->store == nullptr)
        return false;

    const auto name = slider.getProperties().getWithDefault (knobArtProperty, "knob").toString();
    const auto* item = skin->store->find (name);
    return item != nullptr && item->maxScale > 0;
}

void Knob::updateValueWindow()
{
    if (! hoverEnabled)
        return;

    valueWindow.setText (slider.getTextFromValue (slider.getValue()), {});
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    if (! hoverEnabled)
        return;

    updateValueWindow();
    valueWindow.setVisible (true);
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    // Moving from the dial onto the caption leaves the slider but not the knob.
    if (! isMouseOverOrDragging (true))
        valueWindow.setVisible (false);
}

void Knob::resized()
{
    auto area = getLocalBounds();

    if (label.isVisible())
        label.setBounds (area.removeFromTop (juce::jmin (18, area.getHeight())));

    slider.setBounds (area);

    const auto x = (float) area.getX();
    const auto y = (float) area.getY();
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();

    valueWindow.setBounds (juce::roundToInt (x + (w - 0.62f * w) / 2.0f),
                           juce::roundToInt (y + (h - 0.24f * h) / 2.0f + 0.22f * h),
                           juce::roundToInt (0.62f * w),
                           juce::roundToInt (0.24f * h));
}

} // namespace bk
