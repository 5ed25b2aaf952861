#include "editor-kit/ValueWindow.h"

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

    const auto drewBezel = [&]
    {
        if (skin == nullptr || skin->bezel == nullptr || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
            return false;

        const auto& image = skin->bezel->getImage (pixelScale);

        if (! image.isValid())
            return false;

        g.drawImage (image, bounds, juce::RectanglePlacement::stretchToFit);
        return true;
    }();

    // Panel art draws its own window behind the text; only plain art needs the box.
    const auto hasPanel = skin != nullptr && skin->panel != nullptr && skin->panel->maxScale > 0;

    if (! drewBezel && ! hasPanel)
    {
        g.setColour (Palette::ink.darker (0.4f));
        g.fillRoundedRectangle (bounds, 4.0f);
        g.setColour (Palette::line);
        g.drawRoundedRectangle ({ bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                  juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                  juce::jmax (0.0f, bounds.getHeight() - 1.0f) },
                                4.0f, 1.0f);
    }

    if (text.isEmpty())
        return;

    const auto insetX = 0.06f * bounds.getWidth();
    const auto insetY = (1.0f - textHeight) / 2.0f * bounds.getHeight();
    const juce::Rectangle<float> band { bounds.getX() + insetX, bounds.getY() + insetY,
                                        juce::jmax (0.0f, bounds.getWidth() - 2.0f * insetX),
                                        juce::jmax (0.0f, bounds.getHeight() - 2.0f * insetY) };

    static const Skin noArt;
    drawGlyphText (g, skin != nullptr ? *skin : noArt, text, band, juce::Justification::centred,
                   pixelScale, dimmed ? Palette::dim : Palette::cream);
}

std::unique_ptr<juce::AccessibilityHandler> ValueWindow::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}

} // namespace bk
