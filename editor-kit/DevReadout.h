#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bk
{

// A place held in a layout for a developer's read-out: hidden, silent to
// assistive technology, and drawing nothing.
class DevReadout : public juce::Component
{
public:
    DevReadout();
    ~DevReadout() override;

    // Accepts a reading and ignores it.
    void show (const juce::String& reading);

    void paint (juce::Graphics&) override;

    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevReadout)
};

} // namespace bk
