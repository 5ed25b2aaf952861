// The standalone program: the framework's standalone window and plug-in
// holder around the processor, with its settings in ~/.config/Vesk.settings
// (%APPDATA%\Vesk\Vesk.settings on Windows).
// It differs from the framework's stock application in refusing to start, with
// a message, when there is no display to show its window on; in quitting the
// way its close button does (state and settings saved) when it is asked to
// stop by a signal (SIGTERM from a session manager or `kill`, SIGINT from the
// terminal) or by Ctrl+Q; in leaving a settings file it cannot read as it is,
// and a saved state it cannot read unrestored, saying so; and in saying when
// no audio device could be opened.
#include "targets/standalone/StandaloneSettings.h"
#include "targets/standalone/StandaloneWindow.h"

#include <csignal>
#include <iostream>

namespace
{
volatile std::sig_atomic_t stopRequested = 0;

void requestStop (int) { stopRequested = 1; }

/** Turns a stop signal into the application's own quit request, on the
    message thread (a signal handler may do no more than set a flag). */
class StopSignalWatcher final : private juce::Timer
{
public:
    StopSignalWatcher()
    {
#if JUCE_WINDOWS
        // Windows has no sigaction; Ctrl+C in a console arrives as SIGINT.
        std::signal (SIGTERM, requestStop);
        std::signal (SIGINT, requestStop);
#else
        struct sigaction action
        {};
        action.sa_handler = requestStop;
        sigemptyset (&action.sa_mask);
        sigaction (SIGTERM, &action, nullptr);
        sigaction (SIGINT, &action, nullptr);
#endif
        startTimer (100);
    }

private:
    void timerCallback() override
    {
        if (stopRequested == 0)
            return;

        stopRequested = 0;

        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }
};

class VeskStandaloneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::cerr << "Vesk: no display to open a window on (is DISPLAY set?)." << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }

        juce::String problem;
        settings = vesk::openStandaloneSettings (vesk::standaloneSettingsOptions(), problem);
        tell (problem);
        tell (vesk::dropUnreadableState (*settings));

        mainWindow = std::make_unique<vesk::StandaloneWindow> (getApplicationName(), settings.get());

        if (! mainWindow->hasAudioDevice())
            tell ("Vesk: no audio device could be opened, so it plays nothing; "
                  "choose one in Options > Audio/MIDI Settings...");

        mainWindow->setVisible (true);
        stopWatcher = std::make_unique<StopSignalWatcher>();
    }

    void shutdown() override
    {
        stopWatcher = nullptr;
        mainWindow = nullptr;

        if (settings != nullptr)
            settings->saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // A dialog still open (the audio settings, a file chooser) is closed
        // first; try again once it has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    static void tell (const juce::String& message)
    {
        if (message.isNotEmpty())
            std::cerr << message << std::endl;
    }

    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<vesk::StandaloneWindow> mainWindow;
    std::unique_ptr<StopSignalWatcher> stopWatcher;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new VeskStandaloneApp(); }
