#pragma once

#include "editor-kit/EditorBase.h"
#include "editor-kit/Knob.h"

class VeskProcessor;

// The effect's editor until the scene stands: the kit's editor base over the
// embedded art with the kit's knob on "vesk" in the middle of the content.
class InterimEditor : public bk::EditorBase
{
public:
    explicit InterimEditor (VeskProcessor& processor);
    ~InterimEditor() override;

    void layoutWidgets (juce::Rectangle<int> contentBounds) override;

    bk::Knob knob;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InterimEditor)
};
