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

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{
void askApplicationToQuit()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

#if JUCE_WINDOWS
volatile std::sig_atomic_t stopRequested = 0;

void requestStop (int) { stopRequested = 1; }

/** Turns a stop signal into the application's own quit request, on the
    message thread (a signal handler may do no more than set a flag).
    Windows has no sigaction and no descriptor to wake the message loop
    with, so the flag is looked at ten times a second; Ctrl+C in a console
    arrives as SIGINT. */
class StopSignalWatcher final : private juce::Timer
{
public:
    StopSignalWatcher()
    {
        std::signal (SIGTERM, requestStop);
        std::signal (SIGINT, requestStop);
        startTimer (100);
    }

private:
    void timerCallback() override
    {
        if (stopRequested == 0)
            return;

        stopRequested = 0;
        askApplicationToQuit();
    }
};
#else
int stopPipe[2] { -1, -1 };

void requestStop (int)
{
    // write() is safe in a signal handler; a full pipe already holds a
    // request, so a failed write loses nothing.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (stopPipe[1], &byte, 1);
}

/** Turns a stop signal into the application's own quit request, on the
    message thread (a signal handler may do no more than write a byte). The
    byte wakes the message loop through a pipe it watches, so nothing polls
    while no signal comes. */
class StopSignalWatcher final
{
public:
    StopSignalWatcher()
    {
        if (::pipe2 (stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;

        juce::LinuxEventLoop::registerFdCallback (stopPipe[0], [] (int fd) {
            char bytes[16];

            while (::read (fd, bytes, sizeof (bytes)) > 0)
            {
            }

            askApplicationToQuit();
        });

        struct sigaction action
        {};
        action.sa_handler = requestStop;
        sigemptyset (&action.sa_mask);
        sigaction (SIGTERM, &action, nullptr);
        sigaction (SIGINT, &action, nullptr);
    }

    ~StopSignalWatcher()
    {
        if (stopPipe[0] < 0)
            return;

        // The handler stays: a signal during the shutdown's own saving is
        // still no reason to die half-way, and its write now goes nowhere.
        const auto readEnd = stopPipe[0], writeEnd = stopPipe[1];
        stopPipe[1] = stopPipe[0] = -1;
        juce::LinuxEventLoop::unregisterFdCallback (readEnd);
        ::close (readEnd);
        ::close (writeEnd);
    }

    StopSignalWatcher (const StopSignalWatcher&) = delete;
    StopSignalWatcher& operator= (const StopSignalWatcher&) = delete;
};
#endif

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
            juce::Timer::callAfterDelay (100, askApplicationToQuit);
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
