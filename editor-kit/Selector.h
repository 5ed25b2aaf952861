#pragma once

#include "editor-kit/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bk
{

// A combo box that can show its choice as a cell of a film strip of the
// skin and, in click mode 1, step to the next item on each left click
// instead of opening its list.
class Selector : public juce::ComboBox
{
public:
    Selector (const juce::String& title, int clickMode);
    ~Selector() override;

    // The skin (which must outlive the selector) and the name of its strip.
    void setArt (const Skin* newSkin, const juce::String& newArtName);

    bool hasArt() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    bool paintFromArt (juce::Graphics& g);

    const Skin* skin = nullptr; // not owned
    juce::String artName { "selector" };
    int clickMode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Selector)
};

} // namespace bk
