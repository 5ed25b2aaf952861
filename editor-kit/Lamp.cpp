/*
 * Keeps one integer state and a spoken description of the form "title: text", and paints either a
 * frame of the skin's lamp strip or a vector bulb. setState changes both, notifies accessibility
 * and repaints, but only when something changed. paint takes its frame and colour from that same
 * state, and every out-of-range state shares the fourth look.
 */
#include "editor-kit/Lamp.h"

#include "editor-kit/Palette.h"

namespace bk
{

Lamp::Lamp (const juce::String& name)
{
    setTitle (name);
    setDescription (name + ": off");
    // The lamp only shows state, so neither it nor any child takes mouse clicks.
    setInterceptsMouseClicks (false, false);
}

Lamp::~Lamp() = default;

void Lamp::setState (int newState, const juce::String& stateText)
{
    const auto description = getTitle() + ": " + (stateText.isNotEmpty() ? stateText : juce::String ("off"));

    // The whole description is compared as well, so new text with an unchanged state still updates
    // and notifies.
    if (newState == state && description == getDescription())
        return;

    state = newState;
    setDescription (description);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    repaint();
}

void Lamp::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // States 0 to 2 map to frames 0 to 2; any other state, such as -1 or 7, uses frame 3.
    const auto frame = (state >= 0 && state <= 2) ? state : 3;

    if (skin != nullptr && skin->lamp != nullptr && skin->lamp->maxScale > 0)
    {
        const auto frameCount = skin->manifest.frameCount ("lamp", 3);

        // With the default three-frame strip, frame 3 is clamped to 2, so an unusual state draws
        // as the third frame; a failed draw falls through to the bulb.
        if (skin->lamp->drawFrame (g, bounds, skin->pixelScale (g), juce::jmin (frameCount - 1, frame), frameCount))
            return;
    }

    const auto colour = state == 0   ? Palette::line
                        : state == 1 ? Palette::amber
                        : state == 2 ? Palette::green
                                     : Palette::accent;

    const auto d = juce::jmin (bounds.getWidth(), bounds.getHeight());
    // For a 20 by 30 lamp, d is 20 and the bulb is 15.2 across, centred in the lamp.
    const auto body = juce::Rectangle<float> (d, d).withCentre (bounds.getCentre()).reduced (0.12f * d);

    g.setColour (colour);
    g.fillEllipse (body);

    if (state != 0)
    {
        g.setColour (colour.withAlpha (0.25f));
        g.fillEllipse (body.expanded (0.14f * d));
    }

    g.setColour (Palette::ink.withAlpha (0.6f));
    g.drawEllipse (body, juce::jmax (1.0f, 0.06f * d));
}

std::unique_ptr<juce::AccessibilityHandler> Lamp::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

} // namespace bk
