#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

namespace vesk
{
/** The standalone program's audio settings: the framework's device
        selector without its MIDI options (the effect takes no MIDI and makes
        none), and the switch that mutes the input against a feedback loop
        between the microphones and the speakers. */
class AudioSettingsPanel final : public juce::Component
{
public:
    AudioSettingsPanel (juce::AudioDeviceManager& devices, int maxInputs, int maxOutputs,
                        juce::Value& muteInput, bool offerMute);

    /** Opens the panel in its own dialog window. */
    static void show (juce::AudioDeviceManager& devices, int maxInputs, int maxOutputs,
                      juce::Value& muteInput, bool offerMute);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // The selector grows and shrinks with the device type's controls.
    void childBoundsChanged (juce::Component* child) override;
    int muteRowHeight() const;

    juce::AudioDeviceSelectorComponent selector;
    juce::Label muteLabel { {}, "Feedback Loop:" };
    juce::ToggleButton muteButton { "Mute audio input" };
    const bool offerMute;
    bool laying = false;
};
}
