/*
 * Paints the skin's "logo" picture as a button. The logo shrinks in when pressed, takes a faint
 * white disc on hover and gets an accent ring while it has keyboard focus. With no skin or no logo
 * data it paints nothing.
 */
#include "editor-kit/EditorBase.h"

#include "editor-kit/Palette.h"

namespace bk
{

EditorBase::LogoBadge::LogoBadge (const juce::String& name)
    : juce::Button (name)
{
}

EditorBase::LogoBadge::~LogoBadge() = default;

void EditorBase::LogoBadge::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                         bool shouldDrawButtonAsDown)
{
    if (skin == nullptr)
        return;

    auto* logo = skin->find ("logo");

    if (logo == nullptr || logo->maxScale <= 0)
        return;

    auto area = getLocalBounds().toFloat();

    // Pressed in: 4 % of the width off every side, in both directions alike.
    if (shouldDrawButtonAsDown)
        area = area.reduced (0.04f * area.getWidth());

    // stretchToFit fills the whole area even when that changes the picture's aspect.
    logo->draw (g, area, skin->pixelScale (g), juce::RectanglePlacement::stretchToFit);

    if (shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillEllipse (area);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (Palette::accent);
        // The ring is pulled in by 1 pixel so the 1.5-pixel stroke is not clipped at the edges.
        g.drawEllipse (area.reduced (1.0f), 1.5f);
    }
}

} // namespace bk
