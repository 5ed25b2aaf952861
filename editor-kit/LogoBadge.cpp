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
    {
        const auto inset = 0.04f * area.getWidth();
        area = { area.getX() + inset, area.getY() + inset,
                 juce::jmax (0.0f, area.getWidth() - 2.0f * inset), juce::jmax (0.0f, area.getHeight() - 2.0f * inset) };
    }

    if (hasArea (area))
        if (const auto& image = logo->getImage (skin->pixelScale (g)); image.isValid())
            g.drawImage (image, area, juce::RectanglePlacement::stretchToFit, false);

    if (shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillEllipse (area);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (Palette::accent);
        g.drawEllipse (area.reduced (1.0f), 1.5f);
    }
}

} // namespace bk
