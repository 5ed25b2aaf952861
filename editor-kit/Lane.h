#pragma once

#include "editor-kit/Palette.h"
#include "editor-kit/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace bk
{

// A horizontal meter lane: a bar for a value from 0 to 1, growing from the
// left or (centred) from the middle, with up to four marker lines.
class Lane : public juce::Component
{
public:
    // A line across the lane at a value; the label is kept, not drawn.
    struct Marker
    {
        float value = 0.0f;
        juce::Colour colour;
        juce::String label;
        bool visible = false;
    };

    static constexpr int maxMarkers = 4;

    explicit Lane (const juce::String& title);
    ~Lane() override;

    // Moves under 0.002 are not worth a repaint unless there is something
    // new to say; spokenText, when not empty, becomes the description's value.
    void setValue (float newValue, const juce::String& spokenText);

    // Indices outside 0 to 3, and values that are not numbers, are ignored.
    void setMarker (int index, float markerValue, juce::Colour colour, const juce::String& label);
    void clearMarkers();

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Set by the owner before painting.
    const Skin* skin = nullptr; // not owned
    bool centred = false;       // 0.5 shows nothing, 0 fills the left half, 1 the right
    juce::Colour fillColour = Palette::accent;

private:
    float value = 0.0f;
    std::array<Marker, maxMarkers> markers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lane)
};

} // namespace bk
