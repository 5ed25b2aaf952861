// The standalone program's window around the framework's standalone window.
#include "targets/standalone/StandaloneWindow.h"

#include "editor-kit/Palette.h"
#include "targets/standalone/AudioSettingsPanel.h"

namespace vesk
{
namespace
{
    enum MenuItem
    {
        // Ids start at 1 because a menu dismissed without a choice reports 0, which falls to the
        // default case.
        audioSettings = 1,
        saveState,
        loadState,
        resetState
    };

    /** The first text button under `parent` that reads like `like` and is not it. */
    juce::Button* findButtonLike (juce::Component& parent, const juce::TextButton& like)
    {
        // Depth first: each child is checked before its own children, so the first match in child
        // order wins.
        for (auto* child : parent.getChildren())
        {
            auto* button = dynamic_cast<juce::TextButton*> (child);

            // Skipping `like` itself keeps the search from returning our own button, which has the
            // same text and, once placed, is in the same tree.
            if (button != nullptr && button != &like && button->getButtonText() == like.getButtonText())
                return button;

            if (auto* found = findButtonLike (*child, like))
                return found;
        }

        return nullptr;
    }
}

// The final false leaves ownership of the settings with the caller, which must keep them alive for
// as long as the window.
StandaloneWindow::StandaloneWindow (const juce::String& title, juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (title,
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                    settings,
                                    false)
{
    deviceNotice.setText (noDeviceText, juce::dontSendNotification);
    deviceNotice.setColour (juce::Label::textColourId, bk::Palette::amber);
    // Clicks pass through the notice to the title bar under it, so the window can still be dragged
    // there.
    deviceNotice.setInterceptsMouseClicks (false, false);
    // Calling the Component version places the label on the window itself, over the title bar, not
    // inside the content; it starts hidden.
    juce::Component::addChildComponent (deviceNotice);

    mutedInputSettings.onClick = [this] { showAudioSettings(); };

    // Device changes reach changeListenerCallback, which updates the notice; the destructor
    // removes this listener.
    getDeviceManager().addChangeListener (this);
    updateDeviceNotice();
    takeOverMutedInputButton();
    // Gives the notice its bounds now that it exists.
    resized();
}

StandaloneWindow::~StandaloneWindow()
{
    getDeviceManager().removeChangeListener (this);

    if (frameworkSettingsButton != nullptr)
        frameworkSettingsButton->removeComponentListener (this);
}

bool StandaloneWindow::hasAudioDevice() const
{
    return getDeviceManager().getCurrentAudioDevice() != nullptr;
}

void StandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();

    // Between the Options button and the centred title.
    const auto left = 76;
    // In a 600-pixel window the notice runs from x 76 to 270, 194 wide; jmax keeps the width at
    // zero in a window too narrow for it.
    const auto right = getWidth() / 2 - 30;
    deviceNotice.setBounds (left, 4, juce::jmax (0, right - left), getTitleBarHeight() - 6);
}

bool StandaloneWindow::keyPressed (const juce::KeyPress& key)
{
    // Goes through the application's quit request, the same path as the close button, instead of
    // closing the window directly.
    if (key == juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0))
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();

        return true;
    }

    return juce::StandaloneFilterWindow::keyPressed (key);
}

void StandaloneWindow::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    menu.addItem (audioSettings, "Audio/MIDI Settings...");
    menu.addSeparator();
    menu.addItem (saveState, "Save current state...");
    menu.addItem (loadState, "Load a saved state...");
    menu.addSeparator();
    menu.addItem (resetState, "Reset to default state");

    // The menu answers after this method returns, so the window may be gone by then; the
    // SafePointer reads null in that case.
    menu.showMenuAsync (juce::PopupMenu::Options(), [window = juce::Component::SafePointer<StandaloneWindow> (this)] (int item) {
        if (window == nullptr)
            return;

        // clang-format off
            switch (item)
            {
                case audioSettings: window->showAudioSettings(); break;
                case saveState:     window->pluginHolder->askUserToSaveState(); break;
                case loadState:     window->pluginHolder->askUserToLoadState(); break;
                // After a reset the framework's button is searched for again and the takeover
                // repeated.
                case resetState:    window->resetToDefaultState(); window->takeOverMutedInputButton(); break;
                default:            break;
            }
        // clang-format on
    });
}

void StandaloneWindow::showAudioSettings()
{
    auto& holder = *pluginHolder;
    // A bus's channel count comes from its default layout, so stereo gives 2; a missing bus gives
    // 0.
    const auto channels = [] (juce::AudioProcessor::Bus* bus) { return bus != nullptr ? bus->getDefaultLayout().size() : 0; };

    AudioSettingsPanel::show (holder.deviceManager,
                              channels (holder.processor->getBus (true, 0)),
                              channels (holder.processor->getBus (false, 0)),
                              holder.getMuteInputValue(),
                              holder.getProcessorHasPotentialFeedbackLoop());
}

// The framework's notice that the input is muted carries a button that
// opens the framework's own settings dialog, MIDI options and all; it
// cannot be told otherwise, so a button of ours takes its place.
void StandaloneWindow::takeOverMutedInputButton()
{
    // Only one framework button is watched at a time, so the previous one stops reporting here.
    if (frameworkSettingsButton != nullptr)
        frameworkSettingsButton->removeComponentListener (this);

    frameworkSettingsButton = nullptr;

    if (auto* content = getContentComponent())
    {
        if (auto* button = findButtonLike (*content, mutedInputSettings))
        {
            frameworkSettingsButton = button;
            // The framework's button is hidden, not removed; ours joins the same parent at the
            // same bounds, so it appears in its place.
            button->setVisible (false);
            // Listening to the hidden button keeps ours over its spot when the framework lays out
            // the notice again.
            button->addComponentListener (this);
            button->getParentComponent()->addAndMakeVisible (mutedInputSettings);
            mutedInputSettings.setBounds (button->getBounds());
        }
    }
}

void StandaloneWindow::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component == frameworkSettingsButton.getComponent())
        mutedInputSettings.setBounds (component.getBounds());
}

void StandaloneWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateDeviceNotice();
}

void StandaloneWindow::updateDeviceNotice()
{
    // Visible exactly while no audio device is open.
    deviceNotice.setVisible (! hasAudioDevice());
}
}
