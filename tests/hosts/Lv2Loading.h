#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vesk::test
{

/** Finds the built Vesk bundle through the framework's LV2 hosting, creates
    an instance and prepares it as a host would; null if it cannot. */
inline std::unique_ptr<juce::AudioPluginInstance> loadVeskLv2 (double sampleRate, int blockSize)
{
    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (VESK_LV2_SEARCH_PATH), false, false);

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, VESK_LV2_URI);

    if (types.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}

} // namespace vesk::test
