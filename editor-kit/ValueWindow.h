#pragma once

#include "editor-kit/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bk
{

// A small read-out of a value: an optional bezel (or a painted box) with the
// value's text in the skin's glyph strip or the plain font. Assistive
// technology reads it as static text whose description is "title: value".
class ValueWindow : public juce::Component
{
public:
    explicit ValueWindow (const juce::String& title);
    ~ValueWindow() override;

    // Shows text; spokenText, when not empty, is what the description says
    // instead of it.
    void setText (const juce::String& newText, const juce::String& spokenText);

    void setDimmed (bool shouldBeDimmed);

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const Skin* skin = nullptr; // not owned; the owning knob points it at the editor's skin

private:
    juce::String text;
    float textHeight = 0.62f; // of the window's height
    bool dimmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueWindow)
};

} // namespace bk
