#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace vesk
{
/** The standalone program's settings file (~/.config/Vesk.settings, on
        Windows %APPDATA%\Vesk\Vesk.settings): the
        framework's properties file, which keeps the audio set-up, the window's
        place and the effect's state between runs. */
juce::PropertiesFile::Options standaloneSettingsOptions();

/** Opens the settings file. A file that is there but cannot be read (not
        a settings file, a folder in its place, no permission to read it) is
        never written over: the program starts with empty settings and keeps
        them only for this run, and `problem` says so. An empty file holds
        nothing to lose and is used as if it were not there. */
std::unique_ptr<juce::PropertiesFile> openStandaloneSettings (const juce::PropertiesFile::Options& options,
                                                              juce::String& problem);

/** Removes a saved effect state that cannot be read from the settings,
        so the program starts with the default state instead of restoring it:
        the framework's holder trusts the state text's size prefix, and a bad
        one makes it abort the program at every start. Returns what it did,
        or nothing when the state is readable or absent. */
juce::String dropUnreadableState (juce::PropertySet& settings);
}
