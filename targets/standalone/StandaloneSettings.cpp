// The standalone program's settings file, opened so that nothing the user had
// is lost to a file or a state it could not read.
#include "targets/standalone/StandaloneSettings.h"

#include "plugin/StateText.h"

namespace vesk
{
namespace
{
    // The framework's holder keeps the effect's state under this key.
    constexpr auto stateKey = "filterState";
}

juce::PropertiesFile::Options standaloneSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Vesk";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    // Windows keeps it where the framework puts it there, in
    // %APPDATA%\Vesk.
#if ! JUCE_WINDOWS
    options.folderName = "~/.config";
#endif
    return options;
}

std::unique_ptr<juce::PropertiesFile> openStandaloneSettings (const juce::PropertiesFile::Options& options,
                                                              juce::String& problem)
{
    problem.clear();
    auto settings = std::make_unique<juce::PropertiesFile> (options);
    const auto file = settings->getFile();

    if (settings->isValidFile() || (file.existsAsFile() && file.getSize() == 0))
        return settings;

    // The framework would write its defaults over the file on the way
    // out: the saved state, the audio set-up and the window's place, all
    // gone because of one unreadable file.
    auto readOnly = options;
    readOnly.doNotSave = true;
    problem = "Vesk: cannot read the settings in " + file.getFullPathName()
              + "; starting with default settings and leaving that file as it is (nothing is saved this run).";
    return std::make_unique<juce::PropertiesFile> (file, readOnly);
}

juce::String dropUnreadableState (juce::PropertySet& settings)
{
    const auto text = settings.getValue (stateKey);

    if (text.isEmpty() || readStateText (text).has_value())
        return {};

    settings.removeValue (stateKey);
    return "Vesk: the saved effect state in the settings cannot be read; starting with the default state.";
}
}
