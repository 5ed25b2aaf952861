/*
 * Tests the standalone audio settings panel by reading what it puts on screen. A recursive walk
 * gathers every label, button caption and list choice, and case-insensitive substring checks
 * decide what is shown. One suite runs with and without the feedback-mute offer, and another finds
 * the mute toggle and checks it stays tied to the holder's Value in both directions.
 */
#include "targets/standalone/AudioSettingsPanel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Every text the panel shows: labels, buttons and the choices of its lists.
juce::StringArray textsUnder (juce::Component& parent)
{
    juce::StringArray texts;

    // Recurses into every child, matched or not, so texts nested in sub-components count too. A
    // combo box adds all its item texts, not only the selected one.
    for (auto* child : parent.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
            texts.add (label->getText());
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            texts.add (button->getButtonText());
        else if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            for (int i = 0; i < box->getNumItems(); ++i)
                texts.add (box->getItemText (i));

        texts.addArray (textsUnder (*child));
    }

    return texts;
}

bool shows (const juce::StringArray& texts, const juce::String& part)
{
    for (auto& text : texts)
        if (text.containsIgnoreCase (part))
            return true;

    return false;
}

juce::ToggleButton* muteButtonOf (juce::Component& panel)
{
    // Searches only direct children and returns the first toggle found, so the test relies on the
    // mute button being the panel's first top-level toggle.
    for (auto* child : panel.getChildren())
        if (auto* button = dynamic_cast<juce::ToggleButton*> (child))
            return button;

    return nullptr;
}

class AudioSettings : public ::testing::TestWithParam<bool>
{
protected:
    juce::AudioDeviceManager devices;
    juce::Value muteInput { true };
};

TEST_P (AudioSettings, OfferTheDevicesAndTheFeedbackMuteButNoMidi)
{
    const auto offerMute = GetParam();
    vesk::AudioSettingsPanel panel (devices, 2, 2, muteInput, offerMute);
    const auto texts = textsUnder (panel);

    EXPECT_FALSE (shows (texts, "MIDI")) << texts.joinIntoString (" | ");
    EXPECT_TRUE (shows (texts, "Audio device type")) << texts.joinIntoString (" | ");
    EXPECT_EQ (shows (texts, "Mute audio input"), offerMute);
    EXPECT_GT (panel.getHeight(), 0);
}

INSTANTIATE_TEST_SUITE_P (Mute, AudioSettings, ::testing::Bool(),
                          [] (const auto& instance) { return std::string (instance.param ? "Offered" : "NotOffered"); });

TEST (AudioSettingsMute, TheButtonShowsAndSwitchesTheHoldersMute)
{
    juce::AudioDeviceManager devices;
    juce::Value muteInput { true };
    vesk::AudioSettingsPanel panel (devices, 2, 2, muteInput, true);
    auto* button = muteButtonOf (panel);
    ASSERT_NE (button, nullptr);
    EXPECT_TRUE (button->getToggleState());

    // Both directions are checked without running the message loop, so the panel's link between
    // the button and the Value must update synchronously.
    button->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE ((bool) muteInput.getValue());

    muteInput = true;
    EXPECT_TRUE (button->getToggleState());
}
} // namespace
