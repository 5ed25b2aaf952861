/*
 * Shows a value read-out: a bezel with the text drawn over it, and a description of "title: value"
 * that assistive technology reads. setText and setDimmed store state and repaint only when
 * something changed; paint reads that state with the skin, if one is set.
 */
#include "editor-kit/ValueWindow.h"

#include "editor-kit/Bezel.h"

#include "editor-kit/GlyphText.h"
#include "editor-kit/Palette.h"

namespace bk
{

ValueWindow::ValueWindow (const juce::String& title)
{
    setTitle (title);
    setInterceptsMouseClicks (true, false);
}

ValueWindow::~ValueWindow() = default;

void ValueWindow::setText (const juce::String& newText, const juce::String& spokenText)
{
    const auto description = getTitle() + ": " + (spokenText.isNotEmpty() ? spokenText : newText);

    // Same text but different spoken text still updates the description and notifies.
    if (newText == text && description == getDescription())
        return;

    text = newText;
    setDescription (description);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    repaint();
}

void ValueWindow::setDimmed (bool shouldBeDimmed)
{
    if (dimmed == shouldBeDimmed)
        return;

    dimmed = shouldBeDimmed;
    repaint();
}

void ValueWindow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto pixelScale = skin != nullptr ? skin->pixelScale (g) : 1.0f;

    drawBezel (g, skin, pixelScale, bounds, 4.0f);

    if (text.isEmpty())
        return;

    // Six percent of the width is left on each side.
    const auto insetX = 0.06f * bounds.getWidth();
    // With textHeight 0.62 and height 50: insetY = 0.19 × 50 = 9.5, so the band is 31 high.
    const auto insetY = (1.0f - textHeight) / 2.0f * bounds.getHeight();
    const juce::Rectangle<float> band { bounds.getX() + insetX, bounds.getY() + insetY,
                                        juce::jmax (0.0f, bounds.getWidth() - 2.0f * insetX),
                                        juce::jmax (0.0f, bounds.getHeight() - 2.0f * insetY) };

    // A default skin has no art, so the text falls back to its vector look.
    static const Skin noArt;
    drawGlyphText (g, skin != nullptr ? *skin : noArt, text, band, juce::Justification::centred,
                   pixelScale, dimmed ? Palette::dim : Palette::cream);
}

std::unique_ptr<juce::AccessibilityHandler> ValueWindow::createAccessibilityHandler()
{
    // Read as static text, not a control.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

} // namespace bk
