#pragma once

#include "editor-kit/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bk
{

// A text button drawn from the skin's "button" strip (up, down or on, and
// hover when the strip has a third cell), captioned by a cell of the
// "words" strip or by its text in glyphs. Without button art it is an
// ordinary text button of the look and feel.
class ArtButton : public juce::TextButton
{
public:
    explicit ArtButton (const juce::String& name);
    ~ArtButton() override;

    // Captions the button with cell `frame` of the `frameCount`-cell "words"
    // strip; a negative frame goes back to the text.
    void setWordsFrame (int frame, int frameCount);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    const Skin* skin = nullptr; // not owned; set by the owner (or its button group)

private:
    int wordsFrame = -1;
    int wordsFrameCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArtButton)
};

} // namespace bk
