#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vesk::test
{

// Catches the editor's repaint requests: a component with a cached image
// reports every invalidated area to it, even when it is not on screen.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        everything = true;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

    void clear()
    {
        areas.clear();
        everything = false;
    }

    std::vector<juce::Rectangle<int>> areas;
    bool everything = false;
};

} // namespace vesk::test
