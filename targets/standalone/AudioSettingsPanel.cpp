// The audio settings dialog's content, and the dialog around it.
#include "targets/standalone/AudioSettingsPanel.h"

namespace vesk
{
// The selector allows 0 up to maxInputs and maxOutputs channels; the last two flags show channels
// as stereo pairs and keep the advanced options in view instead of behind a button.
AudioSettingsPanel::AudioSettingsPanel (juce::AudioDeviceManager& devices, int maxInputs, int maxOutputs,
                                        juce::Value& muteInput, bool offerMuteIn)
    : selector (devices, 0, maxInputs, 0, maxOutputs,
                false, false, // no MIDI inputs, no MIDI output
                true, false)
    , offerMute (offerMuteIn)
{
    setOpaque (true);
    addAndMakeVisible (selector);

    if (offerMute)
    {
        muteButton.setClickingTogglesState (true);
        // referTo shares the caller's Value, so a click writes the mute setting directly, and a
        // change made elsewhere shows on the button.
        muteButton.getToggleStateValue().referTo (muteInput);
        // Attached on the left, the label follows the button's bounds, so resized never places it.
        muteLabel.attachToComponent (&muteButton, true);
        addAndMakeVisible (muteButton);
        addAndMakeVisible (muteLabel);
    }

    // Laid out once at full height, then cut to what the selector needs.
    setSize (500, 400);
    // Cuts the panel to the selector's own height plus the mute row: with items 24 pixels high, 36
    // pixels are added.
    setSize (getWidth(), selector.getHeight() + muteRowHeight());
}

void AudioSettingsPanel::show (juce::AudioDeviceManager& devices, int maxInputs, int maxOutputs,
                               juce::Value& muteInput, bool offerMute)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new AudioSettingsPanel (devices, maxInputs, maxOutputs, muteInput, offerMute));
    options.dialogTitle = "Audio/MIDI Settings";
    options.dialogBackgroundColour = options.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

void AudioSettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

int AudioSettingsPanel::muteRowHeight() const
{
    const auto item = selector.getItemHeight();
    // One and a half items high, so 24 gives 36; with no mute offered the row is 0 and the
    // selector fills the panel.
    return offerMute ? item + item / 2 : 0;
}

void AudioSettingsPanel::resized()
{
    // Placing the selector calls childBoundsChanged, which would resize the panel again while it
    // is being laid out.
    const juce::ScopedValueSetter<bool> guard (laying, true);
    auto area = getLocalBounds();
    const auto item = selector.getItemHeight();

    if (offerMute)
    {
        auto row = area.removeFromTop (muteRowHeight());
        // The button starts 35% across, is 60% of the row wide, sits half an item down and is one
        // item tall, leaving room for its label on the left.
        muteButton.setBounds (row.proportionOfWidth (0.35f), item / 2, row.proportionOfWidth (0.6f), item);
    }

    selector.setBounds (area);
}

void AudioSettingsPanel::childBoundsChanged (juce::Component* child)
{
    // When the selector changes its own height for another device type, the panel follows so
    // nothing is clipped.
    if (! laying && child == &selector)
        setSize (getWidth(), selector.getHeight() + muteRowHeight());
}
}
