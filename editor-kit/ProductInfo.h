#pragma once

#include <juce_core/juce_core.h>

namespace bk::product
{

// What the title bar and the about panel say, from the build's product
// settings.
inline const juce::String name { JucePlugin_Name };
inline const juce::String version { JucePlugin_VersionString };
inline const juce::String maker { JucePlugin_Manufacturer };
inline const juce::String website { JucePlugin_ManufacturerWebsite };

// The web site's host name, as shown on the site button.
inline juce::String webDomain()
{
    return juce::URL (website).getDomain();
}

} // namespace bk::product
