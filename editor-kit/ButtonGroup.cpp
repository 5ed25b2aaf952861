#include "editor-kit/ButtonGroup.h"

#include <cmath>

namespace bk
{

std::atomic<int> ButtonGroup::nextRadioGroupId { 39680 };

ButtonGroup::ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                          const juce::String& title)
{
    setTitle (title);
    setDescription (title);
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    parameter = state.getParameter (parameterID);

    if (parameter == nullptr)
        return;

    const auto names = parameter->getAllValueStrings();
    const auto radioGroupId = nextRadioGroupId.fetch_add (1);
    const auto count = names.size();

    for (int i = 0; i < count; ++i)
    {
        auto* button = buttons.add (new ArtButton (names[i]));
        button->setButtonText (names[i]);
        button->setTitle (names[i]);
        button->setDescription (title + ": " + names[i]);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (radioGroupId, juce::dontSendNotification);

        int edges = 0;

        if (i < count - 1)
            edges |= juce::Button::ConnectedOnRight;

        if (i > 0)
            edges |= juce::Button::ConnectedOnLeft;

        button->setConnectedEdges (edges);

        // The radio group has switched this button on (and the others off,
        // whose own clicks then send nothing) before this runs.
        button->onClick = [this, i] {
            if (attachment != nullptr && buttons[i]->getToggleState())
                attachment->setValueAsCompleteGesture ((float) i);
        };

        addAndMakeVisible (button);
    }

    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter, [this] (float value) { updateToggleStates (value); }, state.undoManager);
    attachment->sendInitialUpdate();
}

ButtonGroup::~ButtonGroup()
{
    // The parameter must stop calling back before the buttons go.
    attachment.reset();
}

void ButtonGroup::updateToggleStates (float value)
{
    // Rounding keeps only the low bits of a value far outside the int range
    // (2^32 would light the first button), so such values and NaN light none.
    const auto index = std::abs (value) < 1.0e6f ? juce::roundToInt (value) : -1;

    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (i == index, juce::dontSendNotification);
}

void ButtonGroup::setSkin (const Skin* skin)
{
    for (auto* button : buttons)
    {
        button->skin = skin;
        button->repaint();
    }
}

void ButtonGroup::setHelpText (const juce::String& text)
{
    juce::Component::setHelpText (text);

    for (auto* button : buttons)
        button->setHelpText (text);
}

void ButtonGroup::setVertical (bool shouldBeVertical)
{
    vertical = shouldBeVertical;
    resized();
}

void ButtonGroup::resized()
{
    if (buttons.isEmpty())
        return;

    const auto topToBottom = vertical || getHeight() > getWidth();
    auto area = getLocalBounds();
    const auto count = buttons.size();

    // Integer shares: the remainder falls to the later buttons.
    for (int i = 0; i < count; ++i)
    {
        const auto extent = topToBottom ? area.getHeight() : area.getWidth();
        const auto size = extent / (count - i);
        buttons[i]->setBounds (topToBottom ? area.removeFromTop (size) : area.removeFromLeft (size));
    }
}

} // namespace bk
