#pragma once

#include "editor-kit/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bk
{

// A status lamp: off, amber, green or accent, drawn from the skin's "lamp"
// strip or as a painted bulb. Read as static text: "name: state".
class Lamp : public juce::Component
{
public:
    explicit Lamp (const juce::String& name);
    ~Lamp() override;

    // 0 off, 1 amber, 2 green, anything else accent; stateText is what the
    // description says ("off" when empty).
    void setState (int newState, const juce::String& stateText);

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const Skin* skin = nullptr; // not owned; set by the owner before painting

private:
    int state = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};

} // namespace bk
