#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

namespace vesk::test
{

/** Sets an environment variable for its lifetime. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameIn, const juce::String& value)
        : name (nameIn)
        , hadValue (std::getenv (nameIn) != nullptr)
        , oldValue (hadValue ? juce::String (std::getenv (nameIn)) : juce::String())
    {
        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (hadValue)
            setenv (name, oldValue.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    bool hadValue;
    juce::String oldValue;
};

/** The framework's LV2 hosting, seeing only the bundle of this build. As it
    is made it searches the user's LV2 folder (~/.lv2) before any folder it
    is given, and lilv keeps the first copy of a plug-in it finds, so an
    installed Vesk would stand in for the build's: it is made while HOME names
    an empty folder. (The system's folders, which it searches too, never hold
    a Vesk: nothing installs one there.) */
inline std::unique_ptr<juce::LV2PluginFormat> makeLv2FormatForThisBuild()
{
    const auto emptyHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getNonexistentChildFile ("vesk-empty-home", {}, false);
    emptyHome.createDirectory();
    std::unique_ptr<juce::LV2PluginFormat> format;

    {
        const ScopedEnvironment home ("HOME", emptyHome.getFullPathName());
        format = std::make_unique<juce::LV2PluginFormat>();
    }

    emptyHome.deleteRecursively();
    format->searchPathsForPlugins (juce::FileSearchPath (VESK_LV2_SEARCH_PATH), false, false);
    return format;
}

/** How the framework's LV2 hosting describes the built Vesk bundle; null if
    it cannot find it. */
inline std::unique_ptr<juce::PluginDescription> describeVeskLv2()
{
    juce::OwnedArray<juce::PluginDescription> types;
    makeLv2FormatForThisBuild()->findAllTypesForFile (types, VESK_LV2_URI);
    return std::unique_ptr<juce::PluginDescription> (types.removeAndReturn (0));
}

/** Finds the built Vesk bundle through the framework's LV2 hosting, creates
    an instance and prepares it as a host would; null if it cannot. */
inline std::unique_ptr<juce::AudioPluginInstance> loadVeskLv2 (double sampleRate, int blockSize)
{
    auto format = makeLv2FormatForThisBuild();

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, VESK_LV2_URI);

    if (types.isEmpty())
        return {};

    juce::String error;
    auto instance = format->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}

} // namespace vesk::test
