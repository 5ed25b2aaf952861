#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace vesk
{
/** The standalone program's window: the framework's standalone window
        around the effect, whose audio settings leave out the MIDI options,
        whose title bar says when no audio device is playing, and which quits
        on Ctrl+Q the way its close button does. */
class StandaloneWindow final : public juce::StandaloneFilterWindow,
                               private juce::ChangeListener,
                               private juce::ComponentListener
{
public:
    StandaloneWindow (const juce::String& title, juce::PropertySet* settings);
    ~StandaloneWindow() override;

    /** Whether an audio device is open; the program is silent without one. */
    bool hasAudioDevice() const;

    /** What the window says when no audio device is open. */
    static constexpr auto noDeviceText = "No audio device: silent";

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    // The Options button.
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    void showAudioSettings();
    void takeOverMutedInputButton();
    void updateDeviceNotice();

    juce::Label deviceNotice;
    juce::TextButton mutedInputSettings { "Settings..." };
    juce::Component::SafePointer<juce::Component> frameworkSettingsButton;
};
}
